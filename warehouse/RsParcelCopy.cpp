/*
 * Copies every warehouse-database parcel in status RS into the stock table CORVELANE_MAGAZZINO,
 * adding the transport data of its inbound document from the document database. run() first checks
 * that both host paths are set, exist and connect. It then counts the parcels and asks the user
 * before any write. Next it walks the parcels in label order, skips each one whose 10-character
 * key is already stored, reads the document row only when the document code changes, and inserts
 * the rest into the host context's shared transaction. Insert errors on single rows are logged and
 * skipped, while connection errors roll back the whole run. The static SQL builders exist so that
 * every statement can be prepared on its own.
 */
#include "warehouse/RsParcelCopy.h"

#include "frame/Formats.h"
#include "frame/HostDatabases.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "warehouse/StockFile.h"
#include "warehouse/WarehouseOperation.h"

#include <QFileInfo>

#include <limits>

namespace corvelane {

namespace {

using Outcome = RsParcelCopyResult::Outcome;

// Progress is redrawn only every 256 parcels and at the last one, so with 600 parcels it moves at
// 256, 512 and 600.
constexpr qint64 kProgressEvery = 256;
// Passed to progress() to hide the bar once the run has ended, on success or failure.
constexpr int kHidden = -1;
// Matches the 10-character maximum of ZELKOCARGO in StockFile::fields().
constexpr int kKeyLength = 10;

// Shared by the count and the row query so that both select the same parcels. The inner joins drop
// any parcel that has no INDOC or PRODCOL row. The LEFT JOIN keeps a parcel with no PALLET row,
// whose position and pallet label then read as null.
const char* const kParcelsFrom =
    " FROM DETTCOLL A JOIN INDOC B ON A.CODICEDOCUMENTOINGRESSO = B.ID "
    "LEFT JOIN PALLET C ON A.PALLET = C.CODICE "
    "JOIN PRODCOL D ON D.CODICEDEPOSITANTE = A.DEPOSITANTE AND D.CODICEPRODCOLLO = A.PRODCOLLO "
    "WHERE A.STATUS = 'RS'";

// The columns of the parcels query, by position.
enum ParcelColumn {
    // Each value is the parcel query's column index, so the order must follow the SELECT list in
    // parcelsSql() exactly.
    Label,
    DepositorLabel,
    Product,
    Position,
    PalletLabel,
    Description,
    Description2,
    Quantity,
    Value,
    Weight,
    Volume,
    Causal,
    SenderClient,
    SenderSupplier,
    Classification,
    Document,
    Verified,
    ShipmentReference,
};

// The storage position as a whole number: NULL when there is none or it is not one.
std::optional<qint64> position(const std::optional<QString>& text) {
    // Blank or non-numeric text gives null, as does any number outside the 32-bit range: " 12 "
    // gives 12, but "3000000000" gives null.
    if (!text)
        return std::nullopt;
    const std::optional<qint64> number = Formats::toInteger(text->trimmed());
    if (!number || *number < std::numeric_limits<qint32>::min() ||
        *number > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return number;
}

// Who to tell how the host databases were found.
struct HostCheck {
    // The name appears in the user-facing messages. The path is checked for blank, then for
    // existence, then connected to.
    const char* name;
    QString path;
};

} // namespace

// TOT_VERIFIED counts every DETTCOLL row of the parcel's inbound document, whatever its status,
// not only the RS ones.
QString RsParcelCopy::parcelsSql() {
    return QStringLiteral(
               "SELECT A.CODICEABARRE, A.CODICEABARREDEP, A.PRODCOLLO, C.POSIZIONE, C.SEGNAPALLET, "
               "D.DESCRIZIONE, D.DESCRIZIONE2, D.QUANTITAMERCEDEFAULT, D.VALORE, D.PESO, D.VOLUMEMCB, "
               "B.CAUSALE, B.CODICECLIENTEPROVENIENZA, B.CODICEFORNITOREPROVENIENZA, "
               "D.CLASSIFICAZIONE2, B.RIFDOCSOL, "
               "(SELECT COUNT(*) FROM DETTCOLL E "
               "WHERE E.CODICEDOCUMENTOINGRESSO = A.CODICEDOCUMENTOINGRESSO) AS TOT_VERIFIED, "
               "A.RIFERIMENTOSPEDIZIONE1") +
           QLatin1String(kParcelsFrom) + QStringLiteral(" ORDER BY A.CODICEABARRE");
}

// Runs in the same read transaction as the row query, so the total and the fetched rows come from
// one snapshot.
QString RsParcelCopy::parcelCountSql() {
    return QStringLiteral("SELECT COUNT(*)") + QLatin1String(kParcelsFrom);
}

// The column order is what the insert's document-column indexes rely on: 0 is the truck plate
// (CARRIER), 1 is the document number, and 10 is the carton count.
QString RsParcelCopy::documentSql() {
    return QStringLiteral("SELECT TARGACAMION, NUMERODOC, DATADOC, CMR_REF_FILE_1, CMR_REF_FILE_2, "
                          "CMR_REF_FILE_3, REF_TRUCK1, REF_TRUCK2, REF_TRUCK3, TOTALEPALLET, NUMEROCARTONI "
                          "FROM DOCSOL WHERE CODICE = :CODICE");
}

QString RsParcelCopy::presenceSql() {
    return QStringLiteral("SELECT COUNT(*) FROM CORVELANE_MAGAZZINO WHERE ZELKOCARGO = :ZELKOCARGO");
}

QString RsParcelCopy::insertSql() {
    return StockFile::insertSql();
}

// Labels of 10 characters or fewer come back unchanged. Two longer labels that share their first
// 10 characters get the same key, so the second is counted as present.
QString RsParcelCopy::key(const QString& label) {
    return label.left(kKeyLength);
}

RsParcelCopy::RsParcelCopy(TTabXForm& context, Interaction& ui) : m_context(context), m_ui(ui) {}

// Takes the result by value so the counters gathered so far are kept alongside the final outcome
// and message.
RsParcelCopyResult RsParcelCopy::finish(RsParcelCopyResult result, Outcome outcome, const QString& message) {
    result.outcome = outcome;
    result.message = message;
    return result;
}

RsParcelCopyResult RsParcelCopy::run() {
    RsParcelCopyResult result;

    // 1. Both host databases: configured, present, reachable.
    const HostDatabases host(m_context);
    // The checks and the attachments are paired by index: the first is the warehouse database and
    // the second is the document database.
    const HostCheck checks[] = {{"Depotrix", host.warehousePath()}, {"Quadrivo", host.documentsPath()}};
    fb::Attachment warehouse;
    fb::Attachment documents;
    fb::Attachment* attachments[] = {&warehouse, &documents};
    for (int i = 0; i < 2; ++i) {
        const QString name = QLatin1String(checks[i].name);
        const QString& path = checks[i].path;
        // The first database is checked fully before the second. A blank or missing path is a
        // Refused warning; a connection failure is a Failed error.
        if (path.trimmed().isEmpty()) {
            const QString text =
                QStringLiteral("Manca la configurazione dell'archivio %1 al quale effettuare la connessione")
                    .arg(name);
            m_ui.warning(text);
            return finish(result, Outcome::Refused, text);
        }
        if (!QFileInfo::exists(path)) {
            const QString text =
                QStringLiteral("L'archivio %1 configurato nelle impostazioni non è stato trovato").arg(name);
            m_ui.warning(text);
            return finish(result, Outcome::Refused, text);
        }
        if (!HostDatabases::connectExistingPath(m_context.connector(), *attachments[i], path)) {
            const QString text = QStringLiteral("Impossibile connettersi all'archivio %1").arg(name);
            m_ui.error(text);
            return finish(result, Outcome::Failed, text);
        }
    }

    // Both read transactions use concurrency isolation, so each sees a fixed snapshot for the
    // whole run.
    const fb::TransactionOptions reading{fb::TransactionOptions::Isolation::Concurrency, false, true};
    // The host context's shared transaction. It is restarted before the writes and committed with
    // retaining so it stays usable afterwards.
    fb::Transaction& transaction = m_context.IBTransaction1();
    try {
        // 2-3. The parcels, then the question.
        fb::Transaction parcelRead(warehouse, reading);
        const qint64 total = fb::Statement(parcelRead, parcelCountSql().toStdString()).scalarInt();
        if (total == 0) {
            const QString text = QStringLiteral("Non sono stati individuati colli RS");
            m_ui.information(text);
            return finish(result, Outcome::NothingFound, text);
        }
        // Declining returns before the write transaction is touched, with an empty message.
        if (!m_ui.ask(QStringLiteral("Acquisire i colli RS?")))
            return finish(result, Outcome::Declined, {});

        // 4. Each parcel not yet in the stock table, with its document's data.
        m_ui.clearMemo();
        m_ui.memo(QStringLiteral("Inizio acquisizione colli RS"));
        m_ui.progress(0);
        // Restarted so that the writes start from a fresh transaction before the presence and
        // insert statements are prepared on it.
        transaction.restart();
        fb::Statement presence(transaction, presenceSql().toStdString());
        fb::Statement insert(transaction, insertSql().toStdString());
        fb::Transaction documentRead(documents, reading);
        fb::Statement document(documentRead, documentSql().toStdString());
        // An empty outer optional means no document has been read yet, so a null document code is
        // still read once. Since parcels come in label order, the document is re-read whenever two
        // consecutive parcels belong to different documents.
        std::optional<std::optional<qint64>> currentDocument; // the document `document` was read for
        bool documentFound = false;

        fb::Statement parcels(parcelRead, parcelsSql().toStdString());
        parcels.execute();
        while (parcels.fetch()) {
            ++result.found;
            if (result.found % kProgressEvery == 0 || result.found == total)
                m_ui.progress(WarehouseOperation::percent(qMin(result.found, total), total));
            const QString label = parcels.text(Label);
            const QString stored = key(label);
            presence.set("ZELKOCARGO", stored);
            // The presence check runs in the write transaction, so it also sees rows inserted
            // earlier in this same run.
            if (presence.scalarInt() > 0) {
                ++result.present;
                continue;
            }

            const std::optional<qint64> documentCode = parcels.optInteger(Document);
            if (!currentDocument || *currentDocument != documentCode) {
                document.closeCursor();
                document.set("CODICE", documentCode).execute();
                documentFound = document.fetch();
                currentDocument = documentCode;
            }
            // When the document row is missing, every document-derived field is bound as null.
            const auto fromDocument = [&](int column) -> std::optional<QString> {
                return documentFound ? document.optText(column) : std::nullopt;
            };
            const auto integerFromDocument = [&](int column) -> std::optional<qint64> {
                return documentFound ? document.optInteger(column) : std::nullopt;
            };

            // Binds all 29 parameters that StockFile::insertSql() declares. The truck plate goes
            // to CARRIER, the document number to DOC_ENTRATA, and SERVICE is always "RS".
            insert.set("ZELKOCARGO", stored)
                .set("DOC_ENTRATA", fromDocument(1))
                .set("DATA", documentFound ? document.optDate(2) : std::nullopt)
                .set("CMR_REF_FILE_1", fromDocument(3))
                .set("CMR_REF_FILE_2", fromDocument(4))
                .set("CMR_REF_FILE_3", fromDocument(5))
                .set("TRUCK_REF_1", fromDocument(6))
                .set("TRUCK_REF_2", fromDocument(7))
                .set("TRUCK_REF_3", fromDocument(8))
                .set("SERVICE", QStringLiteral("RS"))
                .set("CMR_NR_PLT", integerFromDocument(9))
                .set("CMR_NR_CRT", integerFromDocument(10))
                .set("VERIFIED_CRT", parcels.optInteger(Verified))
                .set("REF_POSITION", position(parcels.optText(Position)))
                .set("PALLET", parcels.optText(PalletLabel))
                .set("BARCODE_ORSETA", parcels.optText(DepositorLabel))
                .set("REF_ORDER", parcels.optText(ShipmentReference))
                .set("BARCODE_10", parcels.optText(Product))
                .set("MODEL_COLOR", parcels.optText(Description))
                .set("ASSORTMENT", parcels.optText(Description2))
                .set("GOODS_VALUE", parcels.optDecimal(Value))
                .set("CARRIER", fromDocument(0))
                .set("VOLUME", parcels.optDecimal(Volume))
                .set("QTY", parcels.optDecimal(Quantity))
                .set("WEIGHT", parcels.optDecimal(Weight))
                .set("ARRIVAL", StockFile::directArrival(parcels.optText(Causal)))
                .set("SENDERCLI", parcels.optText(SenderClient))
                .set("SENDERFOR", parcels.optText(SenderSupplier))
                .set("PROD_TYPE", parcels.optText(Classification));
            // A row-level database error is logged with the label and counted as failed, and the
            // loop goes on. Connection errors are rethrown so that the outer handler rolls back
            // everything.
            try {
                insert.execute();
                ++result.created;
                // The memo notes labels that were truncated to form their stored key.
                if (label.size() > kKeyLength)
                    m_ui.memo(QStringLiteral("Collo \"%1\": codice oltre 10 caratteri, ZELKOCARGO \"%2\"")
                                  .arg(label, stored));
            } catch (const fb::Error& e) {
                if (e.category() == fb::ErrorCategory::Connection)
                    throw;
                m_ui.memo(QStringLiteral("Errore durante il riversamento del collo \"%1\":").arg(label));
                m_ui.memo(e.text());
                m_ui.memo(QStringLiteral("**Record scartato**"));
                m_ui.memo(QString());
                ++result.failed;
            }
        }

        // 5. The totals and the commit.
        m_ui.memo(QStringLiteral("Terminata acquisizione colli RS"));
        m_ui.memo(QString());
        m_ui.memo(QStringLiteral("Totale colli rilevati: %1").arg(Formats::count(result.found)));
        m_ui.memo(QStringLiteral("Totale colli creati: %1").arg(Formats::count(result.created)));
        m_ui.memo(QStringLiteral("Totale colli già presenti: %1").arg(Formats::count(result.present)));
        m_ui.memo(QStringLiteral("Totale record falliti: %1").arg(Formats::count(result.failed)));
        // Commits only after every parcel has been handled, so a failure partway through keeps
        // none of the rows.
        transaction.commitRetaining();
    } catch (const fb::Error& e) {
        // After a rollback, created is reset to 0 because nothing was kept. The found, present and
        // failed counts keep their values.
        if (transaction.isActive())
            transaction.rollbackRetaining();
        m_ui.progress(kHidden);
        const QString text = QStringLiteral("Errore durante l'acquisizione dei colli RS:\r%1").arg(e.text());
        m_ui.error(text);
        result.created = 0;
        return finish(result, Outcome::Failed, text);
    }
    m_ui.progress(kHidden);
    const QString text = QStringLiteral("Elaborazione completata");
    m_ui.information(text);
    return finish(result, Outcome::Copied, text);
}

} // namespace corvelane
