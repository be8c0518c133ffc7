/*
 * Carries the depot cartons of STO_COLLI_VIRT not yet processed over into CorveLane masters and
 * carton rows, in one transaction committed after both phases. It refuses the run when a pending
 * product code is too long, then counts the pending entries and exits for the progress. Entries
 * are grouped by acquisition reference: each group gets a new master, and each carton is inserted
 * and flagged. Exits are grouped by entry reference, exit reference and exit date; each group gets
 * a master copied from the holder of its first serial, and its cartons are moved under it and
 * flagged.
 */
#include "replica/DepotTransfer.h"

#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/GeneratorSource.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <functional>
#include <optional>
#include <stdexcept>

namespace corvelane {

namespace {

// COALESCE counts a NULL flag as not processed. Both fragments begin at FROM, so each query puts
// its own select list in front.
constexpr const char* kUnprocessedEntries = "FROM STO_COLLI_VIRT WHERE COALESCE(FLAG_ELABORATA_ENTRATA,0)=0";
constexpr const char* kUnprocessedExits =
    "FROM STO_COLLI_VIRT WHERE COALESCE(FLAG_ELABORATA_USCITA,0)=0 AND DATAUSCITA IS NOT NULL";

// A failure of one step, with the text the user reads.
struct StepFailure : std::runtime_error {
    // message keeps the text as a QString for the user; what() holds it as a std::string.
    explicit StepFailure(const QString& text) : std::runtime_error(text.toStdString()), message(text) {}
    QString message;
};

// Runs one step; a database error becomes the step's failure, its text on the next line.
void step(const QString& failure, const std::function<void()>& work) {
    try {
        work();
    } catch (const fb::Error& e) {
        throw StepFailure(failure + QLatin1Char('\r') + e.text());
    }
}

QString dayText(const QDate& date) {
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// Empty text becomes an empty optional, so the column is not given an empty string.
std::optional<QString> orNull(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

DepotTransfer::DepotTransfer(TDataModuleCorvelane& dataModule, Interaction& ui)
    : m_dataModule(dataModule), m_ui(ui) {}

DepotTransferResult DepotTransfer::run(const DepotTransferRequest&) {
    DepotTransferResult result;
    fb::Attachment& archive = m_dataModule.context().IBDatabase1();
    const auto show = [&](MessageKind kind, const QString& text) {
        result.message = text;
        m_ui.message(kind, text);
    };

    try {
        fb::Transaction work(archive);
        {
            fb::Statement longest(work, std::string("SELECT MAX(CHAR_LENGTH(PRODOTTOCOLLO)) ") +
                                            kUnprocessedEntries);
            // Only SELECTs have run at this point, so refusing writes nothing; returning leaves
            // work uncommitted.
            if (longest.scalarInt() > kMaxProductCode) {
                show(MessageKind::Warning,
                     QStringLiteral(
                         "Ci sono uno o più valori di PRODOTTOCOLLO che superano i 15 caratteri. Tali "
                         "valori non sono riversabili su CORVELANE_COLLI.CODICE10_ORSETA.\r"
                         "Impossibile procedere"));
                result.outcome = DepotTransferResult::Outcome::Refused;
                return result;
            }
        }
        // total counts the rows of both phases. Example: 30 entries and 10 exits give 40, so the
        // 20th carton shows 50.
        const qint64 total =
            fb::Statement(work, std::string("SELECT COUNT(*) ") + kUnprocessedEntries).scalarInt() +
            fb::Statement(work, std::string("SELECT COUNT(*) ") + kUnprocessedExits).scalarInt();
        qint64 done = 0;
        int shown = -1;
        const auto advance = [&] {
            ++done;
            const int now = total > 0 ? int(100 * done / total) : 100;
            if (now != shown)
                m_ui.progress(shown = now);
        };

        GeneratorSource generators(archive);
        fb::Statement flagEntry(work, "UPDATE STO_COLLI_VIRT SET FLAG_ELABORATA_ENTRATA=1 WHERE ID=:ID");
        fb::Statement flagExit(work, "UPDATE STO_COLLI_VIRT SET FLAG_ELABORATA_USCITA=1 WHERE ID=:ID");

        // Entries: one master per recorded file.
        {
            fb::Statement entries(
                work, std::string("SELECT RIFACQDATAENTRATA, DATAACQDATAENTRATA, ID, SERIALE, "
                                  "PRODOTTOCOLLO, GIORNILOTTO, DATAENTRATA ") +
                          kUnprocessedEntries + " ORDER BY RIFACQDATAENTRATA, DATAACQDATAENTRATA, ID");
            fb::Statement master(
                work, "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, DELIVERY_TO_ZELKOCARGO) "
                      "VALUES (:ID, :CORVELANE_NAME, 0, :DELIVERY_TO_ZELKOCARGO)");
            fb::Statement carton(work,
                                 "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA, "
                                 "BARCODE_CLIENT, INFO1D, INFO2D) VALUES (:ID_PRATICA, :PROGRESSIVO, "
                                 ":CODICE10_ORSETA, :BARCODE_CLIENT, :INFO1D, :INFO2D)");
            // The outer optional is empty before the first row, so the first row always opens a
            // master, even when its reference is NULL. After that, a master opens whenever the
            // reference changes. Rows are sorted by reference first, so each reference gets
            // exactly one master.
            std::optional<std::optional<QString>> previous;
            qint64 masterId = 0;
            qint64 progressive = 0;
            entries.execute();
            while (entries.fetch()) {
                const std::optional<QString> reference = entries.optText(0);
                const QString serial = entries.text(3);
                if (!previous || *previous != reference) {
                    step(
                        QStringLiteral("Errore interno durante la generazione di una nuova testata CorveLane "
                                       "(acquisizione entrate, rif. acq. entrata \"%1\"):")
                            .arg(reference.value_or(QString())),
                        [&] {
                            // The master's ID and its name come from separate generators.
                            // DELIVERY_TO_ZELKOCARGO takes the acquisition date of the group's
                            // first row.
                            masterId = generators.next(QStringLiteral("IDCORVELANECOUNTER"));
                            const qint64 name =
                                generators.next(QStringLiteral("SINCDEP_CORVELANE_NAME_COUNTER"));
                            master.set("ID", masterId)
                                .set("CORVELANE_NAME", QString::number(name))
                                .set("DELIVERY_TO_ZELKOCARGO", entries.optDate(1));
                            master.execute();
                        });
                    previous = reference;
                    // PROGRESSIVO numbers the cartons of each master from 1.
                    progressive = 1;
                    ++result.entryMasters;
                }
                step(QStringLiteral(
                         "Errore interno durante la generazione di una nuova riga dettaglio CorveLane "
                         "colli (acquisizione entrate, seriale \"%1\"):")
                         .arg(serial),
                     [&] {
                         const std::optional<QDate> entryDate = entries.optDate(6);
                         // INFO2D holds the entry date as dd/MM/yyyy text. An empty product code
                         // or lot days value is bound as no value.
                         carton.set("ID_PRATICA", masterId)
                             .set("PROGRESSIVO", progressive)
                             .set("CODICE10_ORSETA", orNull(entries.text(4)))
                             .set("BARCODE_CLIENT", serial)
                             .set("INFO1D", orNull(entries.text(5)))
                             .set("INFO2D",
                                  entryDate ? std::optional<QString>(dayText(*entryDate)) : std::nullopt);
                         carton.execute();
                     });
                step(
                    QStringLiteral("Errore interno durante l'aggiornamento delle righe di dettaglio deposito "
                                   "(acquisizione entrate, seriale \"%1\"):")
                        .arg(serial),
                    [&] {
                        // Flagging by ID keeps the row out of kUnprocessedEntries on later runs.
                        flagEntry.set("ID", entries.integer(2));
                        flagEntry.execute();
                    });
                ++progressive;
                ++result.entries;
                advance();
            }
        }

        // Exits: one master per entry reference, exit reference and exit date, copied from the
        // master that holds the first carton.
        {
            fb::Statement exits(
                work, std::string("SELECT RIFACQDATAENTRATA, RIFACQDATAUSCITA, DATAUSCITA, SERIALE, "
                                  "ID ") +
                          kUnprocessedExits +
                          " ORDER BY RIFACQDATAENTRATA, RIFACQDATAUSCITA, "
                          "DATAUSCITA, ID");
            // The master of the serial's first carton that is under a master. The sort keys are
            // expressions so that the server finds the serial's few cartons by their barcode and
            // sorts them, instead of walking every carton in key order looking for them.
            fb::Statement holder(work, "SELECT FIRST 1 M.CORVELANE_NAME, M.DELIVERY_TO_ZELKOCARGO "
                                       "FROM CORVELANE_COLLI C JOIN CORVELANE M ON M.ID = C.ID_PRATICA "
                                       "WHERE C.BARCODE_CLIENT = :SERIALE "
                                       "ORDER BY C.ID_PRATICA + 0, C.PROGRESSIVO + 0");
            fb::Statement master(
                work, "INSERT INTO CORVELANE (ID, CORVELANE_NAME, DELIVERY_TO_ZELKOCARGO, PROG_NR, "
                      "CUSTOMER_NAME, INFO4M) VALUES (:ID, :CORVELANE_NAME, "
                      ":DELIVERY_TO_ZELKOCARGO, :PROG_NR, 'PALVO', :INFO4M)");
            fb::Statement move(work,
                               "UPDATE CORVELANE_COLLI SET ID_PRATICA=:ID_PRATICA, "
                               "RIFORDINE_ORSETA=:RIFORDINE_ORSETA WHERE BARCODE_CLIENT=:BARCODE_CLIENT");
            // Two rows share an exit master only when all three keys are equal; a NULL compares
            // equal to a NULL.
            struct Group {
                std::optional<QString> entryReference, exitReference;
                std::optional<QDate> exitDate;
                bool operator==(const Group&) const = default;
            };
            std::optional<Group> previous;
            qint64 masterId = 0;
            qint64 shipmentNumber = 0;
            exits.execute();
            while (exits.fetch()) {
                const Group group{exits.optText(0), exits.optText(1), exits.optDate(2)};
                const QString serial = exits.text(3);
                const QString masterFailure =
                    QStringLiteral("Errore interno durante la generazione di una nuova "
                                   "testata CorveLane (acquisizione uscite, seriale \"%1\"):")
                        .arg(serial);
                // A carton whose shipment has gone since (cancelled) has nowhere to leave from.
                bool held = false;
                std::optional<QString> name;
                std::optional<QDate> date;
                // The holder is looked up for every row, so any serial without a carton ends the
                // run uncommitted. Its name and date are used only when this row opens a new
                // master. Cartons inserted by the entry phase are found, because they belong to
                // the same transaction.
                step(masterFailure, [&] {
                    holder.set("SERIALE", serial);
                    holder.execute();
                    if ((held = holder.fetch())) {
                        name = holder.optText(0);
                        date = holder.optDate(1);
                    }
                    holder.closeCursor();
                });
                if (!held)
                    throw StepFailure(masterFailure +
                                      QStringLiteral("\rnessun collo con BARCODE_CLIENT \"%1\"").arg(serial));
                // PROG_NR comes from its own generator and is also written as RIFORDINE_ORSETA on
                // every carton moved under this master.
                if (!previous || *previous != group) {
                    step(masterFailure, [&] {
                        masterId = generators.next(QStringLiteral("IDCORVELANECOUNTER"));
                        shipmentNumber = generators.next(QStringLiteral("SINCDEP_PROG_NR_COUNTER"));
                        master.set("ID", masterId)
                            .set("CORVELANE_NAME", name)
                            .set("DELIVERY_TO_ZELKOCARGO", date)
                            .set("PROG_NR", shipmentNumber)
                            .set("INFO4M", group.exitDate ? std::optional<QString>(dayText(*group.exitDate))
                                                          : std::nullopt);
                        master.execute();
                    });
                    previous = group;
                    ++result.exitMasters;
                }
                step(QStringLiteral(
                         "Errore interno durante l'aggiornamento delle righe dettaglio CorveLane colli "
                         "(acquisizione uscite, seriale \"%1\"):")
                         .arg(serial),
                     [&] {
                         // Every CORVELANE_COLLI row with this barcode is moved under the exit
                         // master, not only the row the holder query found.
                         move.set("ID_PRATICA", masterId)
                             .set("RIFORDINE_ORSETA", QString::number(shipmentNumber))
                             .set("BARCODE_CLIENT", serial);
                         move.execute();
                     });
                step(
                    QStringLiteral("Errore interno durante l'aggiornamento delle righe di dettaglio deposito "
                                   "(acquisizione uscite, seriale \"%1\"):")
                        .arg(serial),
                    [&] {
                        flagExit.set("ID", exits.integer(4));
                        flagExit.execute();
                    });
                ++result.exits;
                advance();
            }
        }
        work.commit();
    } catch (const StepFailure& failure) {
        m_ui.progress(-1);
        // The counts are reset, so a failed run reports nothing transferred; show then stores the
        // error text in the fresh result.
        result = DepotTransferResult{};
        show(MessageKind::Error, failure.message);
        return result;
    } catch (const fb::Error& e) {
        m_ui.progress(-1);
        result = DepotTransferResult{};
        show(MessageKind::Error,
             QStringLiteral("Errore interno durante il riversamento delle informazioni deposito:\r") +
                 e.text());
        return result;
    }
    m_ui.progress(-1);

    // This is checked only after the commit, so a run with nothing new still commits its
    // transaction.
    if (result.entries == 0 && result.exits == 0) {
        result.outcome = DepotTransferResult::Outcome::NothingNew;
        show(MessageKind::Information, QStringLiteral("Nessuna nuova informazione deposito da acquisire"));
        return result;
    }
    result.outcome = DepotTransferResult::Outcome::Transferred;
    show(MessageKind::Information,
         QStringLiteral("Elaborazione terminata\r\rAcquisite:\r- %1 entrate\r- %2 uscite")
             .arg(Formats::count(result.entries), Formats::count(result.exits)));
    return result;
}

} // namespace corvelane
