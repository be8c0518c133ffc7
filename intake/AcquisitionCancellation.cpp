/*
 * Cancels one acquired File Number across the main archive and the dispenser archive. run
 * normalizes and validates the typed number, then opens one distributed transaction over both
 * archives. check looks for refusals and collects the other files that share customers. confirm
 * asks the user, and remove deletes the file and its pallets before committing both parts. check
 * leaves every rollback to run, while remove rolls back on its own failures; each failure reaches
 * the user as a message and returns an Outcome.
 */
#include "intake/AcquisitionCancellation.h"

#include "frame/DbHelpers.h"
#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "intake/FilePallets.h"
#include "platform/db/DistributedTransaction.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace corvelane {

namespace {

// Used as the message prefix both when the dispenser archive is not connected and when deleting
// the pallets fails, with the detail joined after a newline.
const QString kPalletFailure = QStringLiteral("Errore interno durante l'annullamento dei pallet collegati "
                                              "alle spedizioni con l'Corvelane Name indicato:");
// Prefix for failures of the parameter read, the main deletion and the commit.
const QString kFailure = QStringLiteral("Errore interno durante l'annullamento");

// The whole file in one statement. The File Number is an input parameter of the block, so
// whatever the user typed stays a value; the contacts are deleted only when the acquisition
// generates them. A customer goes only when no shipment of another file still refers to it.
constexpr const char* kDeleteFile =
    "EXECUTE BLOCK (CORVELANE_NAME VARCHAR(20) = :CORVELANE_NAME, CONTATTI SMALLINT = :CONTATTI) AS\n"
    "DECLARE VARIABLE V_ID INTEGER;\n"
    "DECLARE VARIABLE V_CLIENTE VARCHAR(20);\n"
    "BEGIN\n"
    "  FOR SELECT ID, CODICECLIENTE FROM CORVELANE WHERE CORVELANE_NAME = :CORVELANE_NAME\n"
    "      INTO :V_ID, :V_CLIENTE DO\n"
    "  BEGIN\n"
    "    DELETE FROM CORVELANE_COLLI WHERE ID_PRATICA = :V_ID;\n"
    "    DELETE FROM CORVELANE_ORDINI WHERE IDPRATICA = :V_ID;\n"
    "    DELETE FROM CORVELANE_COLLI_ORIG WHERE ID_PRATICA = :V_ID;\n"
    "    DELETE FROM CORVELANE_ORIG WHERE ID = :V_ID;\n"
    "    IF (CONTATTI = 1) THEN\n"
    "      DELETE FROM CONTATT WHERE PRATICA = :V_ID;\n"
    "    IF (NOT EXISTS (SELECT 1 FROM CORVELANE WHERE CODICECLIENTE = :V_CLIENTE\n"
    "                    AND CORVELANE_NAME IS DISTINCT FROM :CORVELANE_NAME)) THEN\n"
    "      DELETE FROM CLIENTI WHERE CODICE = :V_CLIENTE;\n"
    "  END\n"
    "  DELETE FROM CORVELANE WHERE CORVELANE_NAME = :CORVELANE_NAME;\n"
    "  DELETE FROM CORVELANE_FILE WHERE CORVELANE_NAME = :CORVELANE_NAME;\n"
    "END";

// Called on every failure path after the transaction has started. Swallowing the rollback's own
// fb::Error keeps the error already being reported as the one the user sees.
template <class T>
void rollbackQuietly(T& transaction) {
    try {
        transaction.rollback();
    } catch (const fb::Error&) {
        // The connection is gone: the server undoes the transaction on its own.
    }
}

} // namespace

AcquisitionCancellation::AcquisitionCancellation(TTabXForm& context, fb::Attachment& dispenser,
                                                 Interaction& ui, FilePallets& pallets)
    : m_context(context), m_dispenser(dispenser), m_ui(ui), m_pallets(pallets) {}

AcquisitionCancellation::Outcome AcquisitionCancellation::run(const QString& typedFileNumber) {
    // The conversion comes before the empty and length checks, so both apply to the form that is
    // compared with CORVELANE_NAME.
    const QString fileNumber = withAcuteAccents(typedFileNumber);
    if (fileNumber.isEmpty()) {
        m_ui.warning(QStringLiteral("Inserire un Corvelane Name"));
        return Outcome::Empty;
    }
    // kMaxFileNumberLength matches the VARCHAR(20) parameter of the deletion block. A 21-character
    // number returns TooLong before any transaction is started.
    if (fileNumber.size() > kMaxFileNumberLength) {
        m_ui.warning(
            QStringLiteral("Il Corvelane Name indicato supera i %1 caratteri").arg(kMaxFileNumberLength));
        return Outcome::TooLong;
    }
    // Without the dispenser archive the pallets of the file could not go with it.
    if (!m_dispenser.isConnected()) {
        m_ui.error(kPalletFailure + QLatin1Char('\n') + QStringLiteral("Archivio dispenser non collegato"));
        return Outcome::Failed;
    }

    // One snapshot of the main archive from the checks to the deletion: a shipment that
    // another user changes meanwhile (a transfer to the warehouse, say) makes the deletion
    // fail on that row instead of going unnoticed. The dispenser's part joins the same
    // transaction, so that both archives commit together.
    fb::DistributedTransaction both({&m_context.IBDatabase1(), &m_dispenser},
                                    fb::TransactionOptions::concurrencyNoWait());
    // Filled by check and read by confirm; it stays empty when no other file shares a customer.
    QStringList sharingFiles;
    try {
        // If the start fails there is nothing to roll back, so the error is shown and Failed is
        // returned.
        both.start();
    } catch (const fb::Error& e) {
        m_ui.warning(e.text());
        return Outcome::Failed;
    }
    // check returns a value only for a refusal, and nothing has been written yet, so rolling back
    // only releases the snapshot.
    if (const auto refused = check(both.on(m_context.IBDatabase1()), fileNumber, sharingFiles)) {
        rollbackQuietly(both);
        return *refused;
    }
    if (!confirm(sharingFiles)) {
        rollbackQuietly(both);
        return Outcome::Declined;
    }
    // From here remove handles its own rollbacks on every failure path.
    return remove(both, fileNumber);
}

std::optional<AcquisitionCancellation::Outcome> AcquisitionCancellation::check(fb::Transaction& transaction,
                                                                               const QString& fileNumber,
                                                                               QStringList& sharingFiles) {
    try {
        fb::Statement shipments(transaction,
                                "SELECT COUNT(*) FROM CORVELANE WHERE CORVELANE_NAME = :CORVELANE_NAME");
        shipments.set("CORVELANE_NAME", fileNumber);
        // The NotFound test comes first, so a number with no shipments never reaches the transfer
        // test.
        if (shipments.scalarInt() == 0) {
            m_ui.warning(QStringLiteral("Non sono state trovate spedizioni con l'Corvelane Name indicato"));
            return Outcome::NotFound;
        }
        fb::Statement transferred(transaction,
                                  "SELECT COUNT(*) FROM CORVELANE WHERE CORVELANE_NAME = :CORVELANE_NAME "
                                  "AND TRASFERITOINDEPOTRIX IN (1, 2)");
        transferred.set("CORVELANE_NAME", fileNumber);
        // A shipment counts as transferred when TRASFERITOINDEPOTRIX is 1 or 2. Even one such
        // shipment, for example 1 out of 40, refuses the whole file.
        if (const qint64 n = transferred.scalarInt(); n > 0) {
            m_ui.warning(QStringLiteral(
                             "Ci sono %1 spedizioni già acquisite in Depotrix con l'Corvelane Name indicato")
                             .arg(Formats::count(n)));
            return Outcome::AlreadyTransferred;
        }
        // Other files whose shipments refer to the customers of this one.
        fb::Statement sharing(transaction,
                              "SELECT O.CORVELANE_NAME, COUNT(DISTINCT O.CODICECLIENTE) FROM CORVELANE O "
                              "WHERE O.CORVELANE_NAME IS DISTINCT FROM :CORVELANE_NAME "
                              "AND O.CODICECLIENTE IN (SELECT C.CODICECLIENTE FROM CORVELANE C "
                              "WHERE C.CORVELANE_NAME = :CORVELANE_NAME) "
                              "GROUP BY O.CORVELANE_NAME ORDER BY 2 DESC, 1");
        // Rows come ordered by the count of shared customers, highest first, then by file name. A
        // file sharing 3 customers is listed before two files sharing 1 each, and those two are
        // listed alphabetically.
        sharing.set("CORVELANE_NAME", fileNumber);
        sharing.execute();
        // Each row becomes one line of the confirmation dialog.
        while (sharing.fetch())
            sharingFiles << QStringLiteral("Corvelane Name: \"%1\", tot. cli. coinvolti: %2")
                                .arg(sharing.text(0))
                                .arg(sharing.integer(1));
    } catch (const fb::Error& e) {
        // A database error during the checks reports Failed, and run performs the rollback.
        m_ui.warning(e.text());
        return Outcome::Failed;
    }
    return std::nullopt;
}

bool AcquisitionCancellation::confirm(const QStringList& sharingFiles) {
    // When no file shares customers, a plain yes/no question is enough.
    if (sharingFiles.isEmpty())
        return m_ui.ask(QStringLiteral("Annullare le spedizioni acquisite con l'Corvelane Name indicato?"));
    // The warning, the question, the note on kept customers and a blank separator come first; the
    // sharing files follow.
    QStringList lines = {
        QStringLiteral(
            "Attenzione: le spedizioni con l'Corvelane Name indicato fanno riferimento a codici clienti "
            "già usati in altre spedizioni acquisite con altri file"),
        QStringLiteral("Eseguire comunque l'annullamento?"),
        QStringLiteral("(I clienti coinvolti in altre spedizioni non potranno essere annullati)"),
        QString(),
    };
    lines << sharingFiles;
    return m_ui.review(QStringLiteral("Conferma"), lines, true);
}

AcquisitionCancellation::Outcome AcquisitionCancellation::remove(fb::DistributedTransaction& both,
                                                                 const QString& fileNumber) {
    fb::Transaction& transaction = both.on(m_context.IBDatabase1());
    QString depositor;
    bool contacts = false;
    try {
        // Both parameters are read before any deletion. A ParameterReadError therefore rolls back
        // a transaction that has written nothing. The contacts flag is on only when the value is
        // exactly "1".
        depositor = m_context.ValoreTabX(QStringLiteral("DepositanteDepotrix"), false).trimmed();
        contacts =
            m_context.ValoreTabX(QStringLiteral("GenContattImportCorveLane"), false) == QLatin1String("1");
    } catch (const ParameterReadError& e) {
        rollbackQuietly(both);
        m_ui.error(kFailure + QLatin1Char('\n') + QString::fromUtf8(e.what()));
        return Outcome::Failed;
    }

    // The shipment numbers first: the pallets are registered under them, and they are gone
    // once the file is deleted.
    QStringList shipmentNumbers;
    try {
        // The numbers are collected with DISTINCT and without nulls, so each shipment number is
        // passed to the pallet deletion once.
        fb::Statement numbers(transaction, "SELECT DISTINCT PROG_NR FROM CORVELANE "
                                           "WHERE CORVELANE_NAME = :CORVELANE_NAME AND PROG_NR IS NOT NULL");
        numbers.set("CORVELANE_NAME", fileNumber);
        numbers.execute();
        while (numbers.fetch())
            shipmentNumbers << numbers.text(0);

        fb::Statement deletion(transaction, kDeleteFile);
        // CONTATTI is sent as 1 or 0 to match the block's SMALLINT test IF (CONTATTI = 1).
        deletion.set("CORVELANE_NAME", fileNumber).set("CONTATTI", contacts ? 1 : 0);
        deletion.execute();
    } catch (const fb::Error& e) {
        rollbackQuietly(both);
        m_ui.error(kFailure + QLatin1Char('\n') + e.text());
        return Outcome::Failed;
    }

    try {
        // The pallets are deleted in the dispenser's branch of the same transaction, using the
        // numbers read before the file rows were deleted.
        m_pallets.deletePallets(both.on(m_dispenser), depositor, shipmentNumbers);
    } catch (const fb::Error& e) {
        rollbackQuietly(both);
        m_ui.error(kPalletFailure + QLatin1Char('\n') + e.text());
        return Outcome::Failed;
    }

    // Both archives prepare, then both commit: a refusal of either leaves both unchanged.
    try {
        // A failed commit is rolled back as well, so the main deletion is not kept without the
        // pallet deletion.
        both.commit();
    } catch (const fb::Error& e) {
        rollbackQuietly(both);
        m_ui.error(kFailure + QLatin1Char('\n') + e.text());
        return Outcome::Failed;
    }
    // The success message is shown only after both archives have committed.
    m_ui.information(QStringLiteral("Annullamento effettuato"));
    return Outcome::Cancelled;
}

} // namespace corvelane
