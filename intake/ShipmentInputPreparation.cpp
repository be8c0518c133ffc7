/*
 * Turns the file the user chose into the file the acquisition reads. prepare() first converts a
 * workbook to semicolon-separated text when the request says Excel. When a conversion script is
 * named, it then runs that script on the result through the converter, each step reading the
 * previous step's output from Prepared::fileToRead. The files it makes live in a QTemporaryDir
 * that privateFolder() creates on first use, plus at most one CSV written beside the workbook.
 * cleanUp() and the destructor remove both, and temporaryFiles() lists them.
 */
#include "intake/ShipmentInputPreparation.h"

#include "frame/Interaction.h"
#include "intake/ShipmentFileConverter.h"
#include "platform/spreadsheet/SpreadsheetToCsv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace corvelane {

namespace {

const QString kExcelConversionError =
    QStringLiteral("Errore interno durante la conversione del file Excel in CSV");
const QString kScriptConversionError = QStringLiteral("Impossibile convertire file ");

// The same path with the extension ".csv".
QString csvBeside(const QString& path) {
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // Keeps the path up to and including the last dot and swaps the suffix, so "in/orders.xlsx"
    // gives "in/orders.csv".
    return path.left(path.size() - suffix.size()) + QStringLiteral("csv");
}

} // namespace

ShipmentInputPreparation::ShipmentInputPreparation(Interaction& ui, ShipmentFileConverter* converter)
    : m_ui(ui), m_converter(converter) {}

ShipmentInputPreparation::~ShipmentInputPreparation() {
    // Removing the temporaries here means a caller that returns early still leaves nothing behind.
    cleanUp();
}

std::optional<ShipmentInputPreparation::Prepared> ShipmentInputPreparation::prepare(const Request& request) {
    // Both names start as the chosen file and the skip flag as requested; each later step
    // overwrites only what it changes.
    Prepared prepared{request.file, request.file, request.skipFirstLine};
    if (request.excel) {
        const auto csv = workbookToCsv(request.file);
        if (!csv)
            return std::nullopt;
        prepared.fileToRead = *csv;
        // chosenFile takes the name beside the workbook even when the conversion went to the
        // private folder, so the integrated file is still named after the workbook.
        prepared.chosenFile = csvBeside(request.file);
    }
    if (!request.conversionScript.isEmpty()) {
        const auto converted =
            applyScript(prepared.fileToRead, request.conversionScript, prepared.skipFirstLine);
        if (!converted)
            return std::nullopt;
        prepared.fileToRead = *converted;
        // The heading line was already handed to the converter through the flag above, so the
        // reader must not drop another line of the converted output.
        prepared.skipFirstLine = false;
    }
    return prepared;
}

// The first sheet as a semicolon-separated file beside the workbook, as the operators expect
// it. A file of that name that is already there is the user's own: it is left alone and the
// conversion goes to the private folder instead.
std::optional<QString> ShipmentInputPreparation::workbookToCsv(const QString& workbook) {
    // An unrecognised format is rejected before any folder or file is created.
    if (!spreadsheet::SpreadsheetToCsv::formatOf(workbook)) {
        m_ui.warning(QStringLiteral("Il file Excel indicato non è valido."));
        return std::nullopt;
    }
    QString destination = csvBeside(workbook);
    // Remembered so that only a file this object wrote beside the workbook is ever deleted later.
    const bool besideIsFree = !QFileInfo::exists(destination);
    if (!besideIsFree) {
        const QString folder = privateFolder();
        if (folder.isEmpty()) {
            m_ui.error(kExcelConversionError);
            return std::nullopt;
        }
        // The same file name inside the private folder, such as
        // "<temp>/corvelane-XXXXXX/orders.csv" with the placeholder filled in.
        destination = folder + QFileInfo(destination).fileName();
    }
    const auto result = spreadsheet::SpreadsheetToCsv::convert(workbook, destination);
    using Outcome = spreadsheet::SpreadsheetToCsv::Result::Outcome;
    // Every offending cell is listed in the summary first, and then one error closes the
    // acquisition.
    if (result.outcome == Outcome::SemicolonInCells) {
        for (const auto& cell : result.semicolonCells)
            m_ui.memo(QStringLiteral("Riga %1: la cella %2 contiene il carattere \";\" (\"%3\")")
                          .arg(cell.row)
                          .arg(cell.name(), cell.text));
        m_ui.error(
            kExcelConversionError + QLatin1Char('\r') +
            QStringLiteral("Il carattere \";\" separa i campi del file e non può comparire nelle celle: "
                           "correggere le celle elencate nel riepilogo."));
        return std::nullopt;
    }
    if (result.outcome == Outcome::Failed) {
        m_ui.error(result.error.isEmpty() ? kExcelConversionError
                                          : kExcelConversionError + QLatin1Char('\r') + result.error);
        return std::nullopt;
    }
    // Only the output beside the workbook needs recording; one in the private folder goes with
    // m_folder.
    if (besideIsFree)
        m_createdBesideWorkbook = destination;
    return destination;
}

// The script and a copy of the file are put side by side in the private folder, under the
// script's name, and converted there into "convertito.csv".
std::optional<QString> ShipmentInputPreparation::applyScript(const QString& file, const QString& script,
                                                             bool skipFirstLine) {
    const QFileInfo scriptInfo(script);
    QString problem;
    // The checks run in order: converter present, script file exists, folder made, copies made.
    // The first failure sets problem, and every later step is skipped.
    if (!m_converter)
        problem = QStringLiteral("\"%1\": motore di conversione non disponibile").arg(file);
    else if (!scriptInfo.isFile())
        problem = QStringLiteral("\"%1\": lo script di conversione \"%2\" non esiste").arg(file, script);
    // The private folder is requested only when nothing has failed yet, so a missing script
    // creates no temporary directory.
    const QString folder = problem.isEmpty() ? privateFolder() : QString();
    if (problem.isEmpty() && folder.isEmpty())
        problem = QStringLiteral("\"%1\": impossibile creare una cartella temporanea").arg(file);
    QString scriptCopy, inputCopy, output;
    if (problem.isEmpty()) {
        QDir(folder).mkpath(QStringLiteral("origine"));
        // Script "/x/conv.py" and any input give "origine/conv.py" and "origine/conv.csv": the
        // input takes the script's base name.
        scriptCopy = folder + QStringLiteral("origine/") + scriptInfo.fileName();
        inputCopy =
            folder + QStringLiteral("origine/") + scriptInfo.completeBaseName() + QStringLiteral(".csv");
        output = folder + QStringLiteral("convertito.csv");
        if (!QFile::copy(script, scriptCopy) || !QFile::copy(file, inputCopy))
            problem =
                QStringLiteral("\"%1\": impossibile copiare il file o lo script di conversione").arg(file);
    }
    if (problem.isEmpty()) {
        const auto outcome = m_converter->convert(scriptCopy, inputCopy, output, skipFirstLine);
        if (outcome.status == ShipmentFileConverter::Outcome::Status::Ok)
            return output;
        // An Anomalies status reports the converter's anomaly text; any other status that is not
        // Ok reports its message.
        problem = outcome.status == ShipmentFileConverter::Outcome::Status::Anomalies ? outcome.anomalies
                                                                                      : outcome.message;
    }
    m_ui.error(kScriptConversionError + problem);
    // This also deletes a CSV that this same prepare() wrote beside a workbook a moment earlier.
    cleanUp();
    return std::nullopt;
}

QString ShipmentInputPreparation::privateFolder() {
    // Created once and then reused, so the workbook and script outputs share one folder.
    if (!m_folder) {
        m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/corvelane-XXXXXX"));
        if (!m_folder->isValid()) {
            // Dropping a folder that could not be made lets a later call try again; the empty
            // string tells callers it failed.
            m_folder.reset();
            return QString();
        }
    }
    // The trailing slash lets callers append file names directly.
    return m_folder->path() + QLatin1Char('/');
}

void ShipmentInputPreparation::cleanUp() {
    if (!m_createdBesideWorkbook.isEmpty()) {
        QFile::remove(m_createdBesideWorkbook);
        m_createdBesideWorkbook.clear();
    }
    m_folder.reset(); // removes the folder with everything in it
}

QStringList ShipmentInputPreparation::temporaryFiles() const {
    QStringList files;
    if (!m_createdBesideWorkbook.isEmpty())
        files << m_createdBesideWorkbook;
    if (m_folder) {
        // The files themselves, so that whoever deletes them by name removes them all; the
        // folder goes with this object.
        QDirIterator entries(m_folder->path(), QDir::Files, QDirIterator::Subdirectories);
        while (entries.hasNext())
            files << entries.next();
    }
    return files;
}

} // namespace corvelane
