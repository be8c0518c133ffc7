/*
 * Reads from the host warehouse database's global parameters whether double-PDF pairing is
 * enabled, where its folders are, and which merging tool it uses. The result is a
 * PdfPairingConfiguration. A missing database file, a failed connection or the feature being
 * disabled returns the configuration with no warning. After that, each empty or wrong setting
 * stops the reading with a warning naming it. Rest modes also need the module's own installation
 * folder and operator, plus the operator's company, which hostCompany() reads from the host user
 * database. complete is set only once every check of the chosen mode has passed, and any database
 * error leaves it false.
 */
#include "warehouse/PdfPairingConfiguration.h"

#include "frame/DbHelpers.h"
#include "frame/HostDatabases.h"
#include "frame/TabX.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "warehouse/WarehouseSettings.h"
#include "warehouse/WarehouseStatements.h"

#include <QDir>
#include <QFileInfo>

namespace corvelane {

namespace {

const QString kEnabled = QStringLiteral("E' abilitata la gestione doppio pdf da unire da procedura esterna");
const QString kRest =
    QStringLiteral("E' abilitata la gestione doppio pdf da unire da procedura esterna (Rest Service)");

bool isFolder(const QString& path) {
    return QFileInfo(path).isDir();
}
bool isFile(const QString& path) {
    return QFileInfo(path).isFile();
}

// DITTA of the operator in "{installation}/user/user.fdb" of the host, read in a transaction
// that is rolled back; empty when the database or the row is missing.
QString hostCompany(TTabXForm& context, const QString& installation, int operatorNumber) {
    fb::Attachment users;
    const QString path = QDir(installation).filePath(QStringLiteral("user/user.fdb"));
    // Neither the file nor a "dati.ini" naming its server: there is nothing to ask the user for.
    if (!QFileInfo::exists(path) &&
        !QFileInfo::exists(QDir(installation).filePath(QStringLiteral("user/dati.ini"))))
        return {};
    try {
        // A false return means no connection. A database error thrown while connecting, querying
        // or rolling back also gives an empty result.
        if (!HostDatabases::connectExistingPath(context.connector(), users, path))
            return {};
        fb::Transaction transaction(users);
        fb::Statement query(transaction, hostCompanySql().toStdString());
        query.set("CODICE", operatorNumber);
        query.execute();
        // Only the first row is read, and it is trimmed, so a blank DITTA counts as missing.
        const QString company = query.fetch() ? query.text(0).trimmed() : QString();
        transaction.rollback();
        return company;
    } catch (const fb::Error&) {
        return {};
    }
}

} // namespace

PdfPairingConfiguration PdfPairingConfiguration::read(TTabXForm& context) {
    PdfPairingConfiguration c;
    const QString warehousePath = HostDatabases(context).warehousePath();
    // With no path or no file there is nothing to read: the configuration returns with no warning
    // and is not complete.
    if (warehousePath.isEmpty() || !isFile(warehousePath))
        return c;
    fb::Attachment warehouse;
    // Each value is looked up by key on the warehouse attachment and trimmed. Blank values
    // therefore read as empty. The lambda is only called after the connection below succeeds.
    auto setting = [&](const char* key) { return globalParameter(warehouse, QLatin1String(key)).trimmed(); };
    try {
        if (!HostDatabases::connectExistingPath(context.connector(), warehouse, warehousePath))
            return c;
        // Only the exact text "1" enables pairing. Anything else, empty included, returns with no
        // warning.
        if (setting("AbilitaPDFPkListEsterniDoppi") != QLatin1String("1"))
            return c;
        // Records the warning and returns c as it stands. c keeps the fields read so far, and
        // complete is not set.
        auto missing = [&](const QString& warning) {
            c.warning = warning;
            return c;
        };
        c.doubleFolder = setting("FilePDFPkListEsterniDoppi");
        if (c.doubleFolder.isEmpty())
            return missing(
                kEnabled +
                QStringLiteral(" ma non è configurata in Depotrix la directory dove prelevare i doppi PDF"));
        if (!isFolder(c.doubleFolder))
            return missing(kEnabled +
                           QStringLiteral(" ma la directory dove prelevare i doppi PDF \"%1\" configurata in "
                                          "Depotrix non esiste")
                               .arg(c.doubleFolder));
        c.packingListFolder = setting("FilePDFPkListEsterni");
        if (c.packingListFolder.isEmpty())
            return missing(
                kEnabled +
                QStringLiteral(" ma non è configurata in Depotrix la directory dove prelevare i pdf "
                               "packing list creati da procedura esterna"));
        if (!isFolder(c.packingListFolder))
            return missing(kEnabled +
                           QStringLiteral(" ma la directory dove prelevare i pdf packing list creati da "
                                          "procedura esterna \"%1\" configurata in Depotrix non esiste")
                               .arg(c.packingListFolder));
        // ModoPDFILL picks the tool mode. Modes 0 and 2 need a local program that exists as a
        // file, and modes 1 and 3 need a rest server. Any other number passes with no tool
        // checked.
        c.toolMode = WarehouseSettings::toInteger(setting("ModoPDFILL"));
        bool rest = false;
        switch (c.toolMode) {
        case 0:
            c.pdfillProgram = setting("ProgrammaPDFILL");
            if (c.pdfillProgram.isEmpty())
                return missing(
                    kEnabled +
                    QStringLiteral(" (locale) ma non è configurato in Depotrix il programma PDFILL"));
            if (!isFile(c.pdfillProgram))
                return missing(
                    kEnabled +
                    QStringLiteral(" ma il programma PDFILL \"%1\" configurato in Depotrix non esiste")
                        .arg(c.pdfillProgram));
            break;
        case 1:
            // For the rest server and its program, only non-emptiness is checked. Nothing on this
            // machine is looked up for them.
            c.pdfillServer = setting("RestServerPDFILL");
            if (c.pdfillServer.isEmpty())
                return missing(kRest + QStringLiteral(" ma non è configurato in Depotrix il Server Rest"));
            c.pdfillServerProgram = setting("ProgrammaPDFILLSuServerRest");
            if (c.pdfillServerProgram.isEmpty())
                return missing(
                    kRest +
                    QStringLiteral(" ma non è configurato in Depotrix il programma PDFILL su server rest"));
            rest = true;
            break;
        case 2:
            c.qpdfProgram = setting("ProgrammaQPDF");
            if (c.qpdfProgram.isEmpty())
                return missing(
                    kEnabled +
                    QStringLiteral(" (locale) ma non è configurato in Depotrix il programma QPDF"));
            if (!isFile(c.qpdfProgram))
                return missing(
                    kEnabled +
                    QStringLiteral(" ma il programma QPDF \"%1\" configurato in Depotrix non esiste")
                        .arg(c.qpdfProgram));
            break;
        case 3:
            c.qpdfServer = setting("RestServerQPDF");
            if (c.qpdfServer.isEmpty())
                return missing(kRest + QStringLiteral(" ma non è configurato in Depotrix il Server Rest"));
            rest = true;
            break;
        default:
            break;
        }
        // Rest modes require three more items in this order: the installation folder, then the
        // operator, then the company. The first one missing is the one named in the warning.
        if (rest) {
            // The module's own settings, not the host's.
            const QString installation =
                context.ValoreTabX(QStringLiteral("DirInstallFunzEst"), false).trimmed();
            if (installation.isEmpty())
                return missing(
                    kRest +
                    QStringLiteral(" ma non è configurata la directory di installazione di Depotrix"));
            if (!isFolder(installation))
                return missing(
                    kRest +
                    QStringLiteral(" ma la directory di installazione di Depotrix\r\"%1\"\rnon esiste")
                        .arg(installation));
            c.operatorNumber =
                WarehouseSettings::toInteger(context.ValoreTabX(QStringLiteral("OpRifFunzEst"), false));
            // Zero or a negative number is rejected here, before the user database is opened.
            if (c.operatorNumber <= 0)
                return missing(
                    kRest +
                    QStringLiteral(" ma l'operatore di riferimento non è configurato o non è valido"));
            // Empty either when the user database cannot be read or when the operator's row has no
            // company.
            c.company = hostCompany(context, installation, c.operatorNumber);
            if (c.company.isEmpty())
                return missing(kRest +
                               QStringLiteral(" ma la ditta Depotrix di riferimento non è configurata"));
        }
        // A prefix replaces the class default only when it is set, so an empty setting keeps the
        // default.
        const QString documentPrefix = setting("PrefissoDDTUnionePDF");
        const QString packingListPrefix = setting("PrefissoPKLUnionePDF");
        if (!documentPrefix.isEmpty())
            c.documentPrefix = documentPrefix;
        if (!packingListPrefix.isEmpty())
            c.packingListPrefix = packingListPrefix;
        // Reached only when the mode's checks and, for rest modes, the installation checks have
        // all passed.
        c.complete = true;
    } catch (const fb::Error&) {
        // A host database without its settings table offers no pairing.
        c.complete = false;
    }
    return c;
}

} // namespace corvelane
