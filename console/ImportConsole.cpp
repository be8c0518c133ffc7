/*
 * Holds the import console's state and logic apart from its screen: the dispenser archive
 * connection, the file to acquire and whether it was picked by hand, the file type, the on/off
 * options and the last file number, announcing changes through the fileNameChanged, captionChanged
 * and optionChanged signals. start() has to run first: it finds and connects the dispenser
 * archive, loads the options and collection types from the TabX settings and returns the saved
 * window geometry. close() writes the options back and saves the geometry. acquire() packs the
 * state into an AcquisitionRequest for the AcquisitionRunner set from outside, picks the Replica
 * or the hand-picked road and takes the shown file and file number back from the result. Every
 * message goes through the Interaction given at construction.
 */
#include "console/ImportConsole.h"

#include "console/AcquisitionRunner.h"
#include "console/ExternalEditor.h"
#include "frame/DataModule.h"
#include "frame/DbHelpers.h"
#include "frame/Formats.h"
#include "frame/HostDatabases.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "frame/WindowPositionStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvelane {

namespace {

// Serves as the window title, sent through captionChanged, and as the title of the file dialog in
// chooseFile.
const QString kFileChoiceCaption = QStringLiteral("Selezionare il file da acquisire");

} // namespace

ImportConsole::ImportConsole(TDataModuleCorvelane& dataModule, Interaction& ui, QObject* parent)
    : QObject(parent), m_dataModule(dataModule), m_ui(ui), m_dispenserTransaction(m_dispenser) {}

ImportConsole::~ImportConsole() = default;

TTabXForm& ImportConsole::context() const {
    return m_dataModule.context();
}

// Maps each option to the TabX key it is loaded from and saved under. The return after the switch
// covers a value outside the enum and gives an empty key.
QString ImportConsole::optionKey(Option option) {
    switch (option) {
    case Option::SaltaPrimaRiga:
        return QStringLiteral("SaltaPrimaRigaImportCorveLane");
    case Option::ErroriIndirizzoNonBloccanti:
        return QStringLiteral("ErroriIndirizzoNonBloccanti");
    case Option::RegolarizzaProvince:
        return QStringLiteral("CorvelaneRegolProvincieImport");
    case Option::ConsolidamentoQta31:
        return QStringLiteral("CorvelaneImpConsQta31");
    }
    return {};
}

QString ImportConsole::csvFilter() {
    return QStringLiteral("File CSV (*.csv)|*.CSV");
}

QString ImportConsole::excelFilter() {
    return QStringLiteral("File Excel (*.xls, *.xlsx, *.ods)|*.XLS;*.XLSX;*.ODS");
}

// Returns the trimmed path. It returns an empty string after an error message when the warehouse
// database cannot be opened, when its parameters cannot be read, or when it has no settings table;
// start() then also warns that the archive is not set.
QString ImportConsole::findDispenserPath() {
    // The dispenser archive is a setting of the host installation, kept in the host
    // warehouse database: that one is opened only long enough to read it.
    const QString cannotConnect = QStringLiteral("Impossibile connettersi all'archivio Depotrix");
    fb::Attachment warehouse;
    try {
        if (!HostDatabases(context()).openWarehouse(warehouse)) {
            m_ui.error(cannotConnect);
            return {};
        }
    } catch (const ParameterReadError& e) {
        m_ui.error(QString::fromUtf8(e.what()));
        return {};
    }
    try {
        return globalParameter(warehouse, QStringLiteral("ArchivioDispenser")).trimmed();
    } catch (const fb::Error&) {
        // A database without the host's settings table is not the host warehouse database.
        m_ui.error(cannotConnect);
        return {};
    }
}

// Sets startUp() to NoDispenser when the path is empty or names no existing file, to
// DispenserFailed when connectPath reports failure, and otherwise to Complete. A geometry comes
// back only on Complete with IBDatabase1 connected, and it is whatever restore() gives; a database
// error while reading it gives nullopt.
std::optional<QRect> ImportConsole::start() {
    m_dispenserPath = findDispenserPath();
    if (m_dispenserPath.isEmpty()) {
        m_ui.warning(QStringLiteral("Archivio dispenser non settato"));
        m_startUp = StartUp::NoDispenser;
        return std::nullopt;
    }
    if (!QFileInfo::exists(m_dispenserPath)) {
        m_ui.warning(QStringLiteral("Archivio dispenser non trovato"));
        m_startUp = StartUp::NoDispenser;
        return std::nullopt;
    }
    try {
        if (!HostDatabases::connectPath(context().connector(), m_dispenser, m_dispenserPath)) {
            m_startUp = StartUp::DispenserFailed;
            return std::nullopt;
        }
    } catch (const std::exception& e) {
        m_ui.error(QStringLiteral("Archivio dispenser connessione fallita ") + QString::fromUtf8(e.what()));
    }

    try {
        // The options are set through setOption, so a screen already bound to optionChanged shows
        // the loaded values.
        loadOptions();
    } catch (const ParameterReadError& e) {
        // The options stay as they were; the console still opens.
        m_ui.error(QString::fromUtf8(e.what()));
    }
    m_startUp = StartUp::Complete;

    if (!context().IBDatabase1().isConnected())
        return std::nullopt;
    try {
        return WindowPositionStore(context().IBDatabase1())
            .restore(context().GetNumUser(), TDataModuleCorvelane::CodiceSituazione9,
                     TDataModuleCorvelane::CodiceProgetto);
    } catch (const fb::Error&) {
        // Where the window opens is not worth a message.
        return std::nullopt;
    }
}

// A TabX value other than exactly "1" leaves the option off; "0", " 1" and an empty value all do.
// consolidationVisible is fixed here from the work type and does not follow later changes of
// TipoLavCorveLane.
void ImportConsole::loadOptions() {
    TTabXForm& tabx = context();
    m_generateContacts =
        tabx.ValoreTabX(QStringLiteral("GenContattImportCorveLane"), false) == QLatin1String("1");
    for (Option o : kOptions)
        setOption(o, tabx.ValoreTabX(optionKey(o), true) == QLatin1String("1"));
    m_cashCollectionType = tabx.ValoreTabX(QStringLiteral("TipoIncassoCash"), false);
    m_codCollectionType = tabx.ValoreTabX(QStringLiteral("TipoIncassoCod"), false);
    m_consolidationVisible = workType() == 1;
}

// The options are written before the connection check, so an unconnected IBDatabase1 skips only
// the saving of the window position.
void ImportConsole::close(const QRect& geometry) {
    TTabXForm& tabx = context();
    for (Option o : kOptions)
        tabx.SettaValoreTabX(optionKey(o), option(o) ? QStringLiteral("1") : QStringLiteral("0"), true);
    if (!tabx.IBDatabase1().isConnected())
        return;
    try {
        WindowPositionStore(tabx.IBDatabase1())
            .save(tabx.GetNumUser(), TDataModuleCorvelane::CodiceSituazione9,
                  TDataModuleCorvelane::CodiceProgetto, geometry);
    } catch (const fb::Error&) {
        // Another console of the same user holding the row, for instance: the position is
        // simply not remembered this time.
    }
}

// Returning on an unchanged value stops the echo between console and check box: a box toggle calls
// setOption, and setOption's optionChanged sets the box to the value it already has.
void ImportConsole::setOption(Option o, bool value) {
    if (m_options[index(o)] == value)
        return;
    m_options[index(o)] = value;
    Q_EMIT optionChanged(o, value);
}

// TipoLavCorveLane is read on every call, trimmed and parsed, and a value that parses to nothing
// gives 0. Example: " 1 " gives 1, the Replica work that acquire() and loadOptions() test for.
int ImportConsole::workType() const {
    return int(Formats::toInteger(context().ValoreTabX(QStringLiteral("TipoLavCorveLane"), false).trimmed())
                   .value_or(0));
}

// The filter follows the chosen file type. The dialog starts in the current file's folder when
// that folder still exists. A cancelled dialog or an empty answer leaves both the file name and
// its hand-picked flag as they were.
void ImportConsole::chooseFile() {
    Q_EMIT captionChanged(kFileChoiceCaption);
    FileRequest request;
    request.mode = FileRequest::Mode::Open;
    request.title = kFileChoiceCaption;
    request.filter = m_fileType == FileType::Excel ? excelFilter() : csvFilter();
    if (!m_fileName.isEmpty()) {
        const QFileInfo current(m_fileName);
        if (current.dir().exists())
            request.initialFolder = current.absolutePath() + QLatin1Char('/');
    }
    const auto chosen = m_ui.chooseFile(request);
    if (!chosen || chosen->isEmpty())
        return;
    setFileName(*chosen);
    m_fileChosenByHand = true;
}

// fileNameChanged is emitted only on a real change, so the form's file field is not rewritten with
// the same text.
void ImportConsole::setFileName(const QString& fileName) {
    if (m_fileName == fileName)
        return;
    m_fileName = fileName;
    Q_EMIT fileNameChanged(m_fileName);
}

// The flag is cleared even when the name is unchanged: the same path placed again by the Replica
// import becomes a generated file for acquire().
void ImportConsole::placeGeneratedFile(const QString& fileName) {
    setFileName(fileName);
    m_fileChosenByHand = false;
}

void ImportConsole::placeChosenFile(const QString& fileName) {
    setFileName(fileName);
    m_fileChosenByHand = true;
}

// Keeps at most 20 characters, the length the form's file number fields accept. A 25-character
// number loses its last 5.
void ImportConsole::setLastFileNumber(const QString& fileNumber) {
    m_lastFileNumber = fileNumber.left(20);
}

void ImportConsole::setAcquisitionRunner(std::unique_ptr<AcquisitionRunner> runner) {
    m_runner = std::move(runner);
}

// Takes a snapshot of the console at call time. workType is read afresh from TabX here rather than
// cached.
AcquisitionRequest ImportConsole::acquisitionRequest() {
    AcquisitionRequest request;
    request.dataModule = &m_dataModule;
    request.dispenser = &m_dispenser;
    request.ui = &m_ui;
    request.file = m_fileName;
    request.excel = m_fileType == FileType::Excel;
    request.skipFirstLine = option(Option::SaltaPrimaRiga);
    request.addressErrorsNonBlocking = option(Option::ErroriIndirizzoNonBloccanti);
    request.generateContacts = m_generateContacts;
    request.cashCollectionType = m_cashCollectionType;
    request.codCollectionType = m_codCollectionType;
    request.workType = workType();
    request.replicaReturnMode = m_replicaReturnMode;
    request.consolidateQuantity = option(Option::ConsolidamentoQta31);
    return request;
}

// Empty fields in the result leave the shown file and the last file number untouched.
void ImportConsole::takeResult(const AcquisitionResult& result) {
    if (!result.shownFile.isEmpty())
        setFileName(result.shownFile);
    if (!result.fileNumber.isEmpty())
        setLastFileNumber(result.fileNumber);
}

// Without a runner nothing is acquired and the result stays default-constructed. Provinces are
// regularised afterwards whenever the option is on, whatever the acquisition's outcome, even after
// an exception. Example: with workType 1, a file placed by placeGeneratedFile goes to
// runReplicaGenerated, while the same file chosen through chooseFile goes to runHandPicked.
AcquisitionResult ImportConsole::acquire() {
    AcquisitionResult result;
    if (m_runner) {
        try {
            const AcquisitionRequest request = acquisitionRequest();
            // A file picked by hand is a client shipment file whatever the work type; only a
            // file the Replica import generated takes the Replica road, and only in Replica
            // work.
            if (!m_fileChosenByHand && request.workType == 1)
                result = m_runner->runReplicaGenerated(request);
            else
                result = m_runner->runHandPicked(request);
            takeResult(result);
        } catch (const std::exception& e) {
            // The work type that picks the road could not be read, for one.
            const QString text = QString::fromUtf8(e.what());
            m_ui.error(text);
            result.outcome = AcquisitionResult::Outcome::Failed;
            result.messages.push_back({MessageKind::Error, text});
        }
    }
    if (option(Option::RegolarizzaProvince))
        regulariseProvinces();
    return result;
}

// Does nothing until an AcquisitionRunner has been set.
void ImportConsole::regulariseProvinces() {
    if (m_runner)
        m_runner->regulariseProvinces(*this);
}

// Empty names are skipped, and the outcome of each removal is not checked.
void ImportConsole::deleteTemporaryFiles(const QStringList& fileNames) {
    for (const QString& name : fileNames)
        if (!name.isEmpty())
            QFile::remove(name);
}

// The editor runs on the current file name, which may be empty, and the call returns only when the
// editor is closed. Only ParameterReadError is turned into a message here.
void ImportConsole::openEditor() {
    try {
        ExternalEditor(context(), m_ui).open(m_fileName);
    } catch (const ParameterReadError& e) {
        m_ui.error(QString::fromUtf8(e.what()));
    }
}

void ImportConsole::resetEditor() {
    ExternalEditor(context(), m_ui).reset();
}

// Formats the data module clock's current time once. The same text goes to the clipboard when a
// clipboard callback is set, is shown as a message and is returned.
QString ImportConsole::exportDemo() {
    const QString now = Formats::dateTime(m_dataModule.clock().now());
    if (m_clipboard)
        m_clipboard(now);
    m_ui.information(now);
    return now;
}

void ImportConsole::exportDemoHelp() {
    m_ui.information(QStringLiteral("Quando premo export demo\rvisualizza e mette nella clipboard il valore "
                                    "che si ottiene con Now() e che "
                                    "verrebbe memorizzato in un campo Date time di firebird.\rQuesto formato "
                                    "diventerà il riferimento per export "
                                    "e import dei date time."));
}

} // namespace corvelane
