// The Replica history benchmark (see "run" beside this file): for each size, a demo installation
// whose main archive holds the shipments of a Replica file, the file through the acquisition
// into the history and the return into the shipments, and in a second installation the floor:
// the same inserts, updates and deletes with each statement prepared once and one transaction
// per database. Prints the seconds of both and their ratio.
//
//   corvelane-replica-history-bench SHIPMENTS...   (10 lines per shipment)

#include "app/IntakeAcquisitionRunner.h"
#include "bench/support/BenchRun.h"
#include "frame/DataModule.h"
#include "frame/GeneratorSource.h"
#include "frame/HostContextFactory.h"
#include "frame/HostDatabases.h"
#include "frame/TabX.h"
#include "host/demo/DemoInstallation.h"
#include "intake/AcquisitionRequest.h"
#include "intake/ShipmentFields.h"
#include "intake/ShipmentFileReader.h"
#include "intake/SnapshotCorveLane.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

using namespace corvelane;

namespace {

// Ten lines per shipment, used throughout: writeFile writes ten lines for each shipment,
// Installation inserts ten cartons for each, the floor's pallet loop shares cartons 1 to 10
// between two pallets, and main prints shipments times ten as the line count.
constexpr int kLinesPerShipment = 10;

// Starts from ShipmentFields::Count empty fields, sets a few by position, and joins them with ";"
// plus a trailing ";". The phone here is "02 999" while Installation stores "02 111", so every
// shipment comes back with a changed phone. The carton code "DM<shipment>-<carton>" is the same
// code the floor writes into PALLET_R. Field 92 gives carton 3 "P1" and carton 4 "P0".
QString fieldsLine(int shipment, int carton) {
    QStringList fields(ShipmentFields::Count);
    fields[0] = QStringLiteral("BENCH");
    fields[1] = QStringLiteral("05/03/2024");
    fields[2] = QString::number(shipment);
    fields[8] = QStringLiteral("DM%1-%2").arg(shipment).arg(carton);
    fields[9] = QStringLiteral("1");
    fields[10] = QStringLiteral("Calzature Rossi");
    fields[11] = QStringLiteral("Negozio Centro");
    fields[12] = QStringLiteral("Via Roma 1");
    fields[13] = QStringLiteral("20121");
    fields[14] = QStringLiteral("Milano");
    fields[15] = QStringLiteral("IT");
    fields[16] = QStringLiteral("02 999"); // the phone the Replica changed
    fields[92] = QStringLiteral("P%1").arg(carton % 2);
    fields[93] = QStringLiteral("120");
    fields[94] = QStringLiteral("80");
    fields[95] = QStringLiteral("150");
    fields[96] = QStringLiteral("2");
    fields[97] = QStringLiteral("250");
    return fields.join(QLatin1Char(';')) + QLatin1Char(';');
}

void writeFile(const QString& path, int shipments) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    // One header line comes before the data lines, and every line ends in CRLF.
    file.write("01_FileNumber;02_Date;03_ShipmentNO\r\n");
    for (int s = 1; s <= shipments; ++s)
        for (int c = 1; c <= kLinesPerShipment; ++c)
            file.write((fieldsLine(s, c) + QStringLiteral("\r\n")).toLatin1());
}

// A demo installation with the file's shipments acquired: ten cartons each, phone "02 111".
struct Installation {
    // Declared first, so it is destroyed last: the context and the dispenser attachment are
    // released while the temporary folder still exists.
    QTemporaryDir home;
    bench::YesInteraction ui;
    std::unique_ptr<TTabXForm> context;
    fb::Attachment dispenser;

    explicit Installation(int shipments) {
        // The demo installation is created, and CORVELANE_HOME points at it, before the host
        // context is created.
        DemoInstallation(home.path() + QLatin1Char('/')).create();
        qputenv("CORVELANE_HOME", (home.path() + QLatin1Char('/')).toUtf8());
        context = createHostContext(ui, DemoInstallation::kUserNumber, true);
        // The dispenser archive gets its own attachment, kept here. The acquisition request and
        // the floor's pallet statements both use it.
        HostDatabases::connectPath(context->connector(), dispenser,
                                   DemoInstallation(home.path() + QLatin1Char('/')).dispenserArchive());
        // All seed inserts share one transaction, committed at the end of the constructor. Each
        // shipment has ID and PROG_NR equal to its number, 1 to shipments, which is the shipment
        // number the file carries in field 2.
        fb::Transaction t(context->IBDatabase1());
        fb::Statement shipment(
            t, "INSERT INTO CORVELANE (ID, CORVELANE_NAME, DELIVERY_TO_ZELKOCARGO, PROG_NR, "
               "CUSTOMER_NAME, NAME_OF_DELIVERY_ADDRESS, ADDRESS, POSTAL_CODE, CITY, COUNTRY, "
               "PHONE, CRT_ON_PLT) VALUES (:ID, 'BENCH', '2024-03-05', :ID, 'Calzature Rossi', "
               "'Negozio Centro', 'Via Roma 1', '20121', 'Milano', 'IT', '02 111', 5)");
        fb::Statement carton(t, "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA) "
                                "VALUES (:ID, :N, :CODE)");
        for (int s = 1; s <= shipments; ++s) {
            shipment.set("ID", s);
            shipment.execute();
            for (int c = 1; c <= kLinesPerShipment; ++c) {
                // The stored codes are "OLD<s>-<c>", unlike the file's "DM" codes, so the return
                // visibly replaces every carton.
                carton.set("ID", s).set("N", c).set("CODE", QStringLiteral("OLD%1-%2").arg(s).arg(c));
                carton.execute();
            }
        }
        t.commit();
    }
};

// Only runReplicaGenerated is timed; building the installation happens outside the lambda. A
// result that was not acquired throws, so no time is ever reported for a failed run.
double acquireAndReturn(const QString& file, int shipments) {
    Installation installation(shipments);
    TDataModuleCorvelane dataModule(*installation.context);
    AcquisitionRequest request;
    request.dataModule = &dataModule;
    request.dispenser = &installation.dispenser;
    request.ui = &installation.ui;
    request.file = file;
    request.workType = 1;
    request.replicaReturnMode = 0;
    AcquisitionResult result;
    const double seconds =
        bench::seconds([&] { result = IntakeAcquisitionRunner().runReplicaGenerated(request); });
    if (!result.acquired())
        throw std::runtime_error("the acquisition did not go through");
    return seconds;
}

// Builds a column list for one level. Master columns are kept only up to position 128, while
// detail columns are all kept. With prefix ":" the same columns become parameter names, e.g.
// "PHONE, CITY" becomes ":PHONE, :CITY", so the set(f.column, ...) calls below match them.
QString columnList(FieldLevel level, const QString& prefix) {
    QStringList columns;
    for (const ShipmentField& f : ShipmentFields::all())
        if (f.level == level && (level == FieldLevel::Detail || f.position <= 128))
            columns << prefix + QString::fromLatin1(f.column);
    return columns.join(QStringLiteral(", "));
}

// The same writes with nothing around them: values bound as text for the server to convert.
double floor(const QString& file, int shipments) {
    // A fresh installation, so the floor starts from the same seeded data as the acquisition did,
    // not from the acquired result.
    Installation installation(shipments);
    fb::Attachment& main = installation.context->IBDatabase1();
    // Everything inside is timed, including statement preparation and reading the file.
    return bench::seconds([&] {
        fb::Transaction t(main);
        fb::Transaction d(installation.dispenser);
        GeneratorSource generators(main);
        GeneratorSource palletNumbers(installation.dispenser);
        const QString master = columnList(FieldLevel::Master, {});
        const QString detail = columnList(FieldLevel::Detail, {});
        // ID_ACQUISIZIONE comes from :H, a generator value taken per shipment in the loop. The
        // carton rows then reference it through ID_TESTATA.
        fb::Statement header(
            t,
            QStringLiteral(
                "INSERT INTO CORVELANE_RIT_REPLICA (ID_ACQUISIZIONE, DATAORA_ACQUISIZIONE, OPERATORE, "
                "STATUS_ACQUISIZIONE, ID, %1) VALUES (:H, CURRENT_TIMESTAMP, 1, 'PRONTO_PER_CRM', :ID, %2)")
                .arg(master, columnList(FieldLevel::Master, QStringLiteral(":")))
                .toStdString());
        // Unlike the header, the carton key is drawn by GEN_ID inside the statement, so no
        // client-side generator call is needed per line.
        fb::Statement carton(
            t, QStringLiteral(
                   "INSERT INTO CORVELANE_COLLI_RIT_REPLICA (ID_ACQUISIZIONE, ID_TESTATA, ID_PRATICA, "
                   "PROGRESSIVO, %1) VALUES (GEN_ID(ID_CORVELANE_COLLI_RIT_REPLICA, 1), :H, :ID, :N, %2)")
                   .arg(detail, columnList(FieldLevel::Detail, QStringLiteral(":")))
                   .toStdString());
        // The new phone is read back from the history row by its key rather than bound from the
        // file.
        fb::Statement update(t,
                             "UPDATE CORVELANE SET PHONE = (SELECT PHONE FROM CORVELANE_RIT_REPLICA WHERE "
                             "ID_ACQUISIZIONE = :H), STATUS_PRATICA = 'RITORNATA DA REPLICA' WHERE ID = :ID");
        // The delete must run before the copy; otherwise the shipment would hold both the OLD
        // cartons and the copied ones.
        fb::Statement remove(t, "DELETE FROM CORVELANE_COLLI WHERE ID_PRATICA = :ID");
        fb::Statement copy(
            t, QStringLiteral("INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, %1) SELECT "
                              "ID_PRATICA, PROGRESSIVO, %1 FROM CORVELANE_COLLI_RIT_REPLICA WHERE "
                              "ID_TESTATA = :H ORDER BY PROGRESSIVO")
                   .arg(detail)
                   .toStdString());
        fb::Statement extra(t,
                            "INSERT INTO PRATICHE_EXTRA (ID, ID_PRATICACORVELANE, TITOLO, OPERATORE) VALUES "
                            "(:E, :ID, 'MODIFICA DATI ORDINE', 1)");
        fb::Statement contact(t, "INSERT INTO CONTATT (CODICE, PRATICA, TITOLO, NOTE) VALUES (:C, :E, "
                                 "'MODIFICA DATI ORDINE', 'PHONE DA \"02 111\" A \"02 999\"')");
        fb::Statement passed(t, "UPDATE CORVELANE_RIT_REPLICA SET STATUS_ACQUISIZIONE = 'PASSATO_A_CRM', "
                                "DATAORA_PASS_A_CRM = CURRENT_TIMESTAMP WHERE ID_ACQUISIZIONE = :H");
        // Pallet rows are deleted first, because they are found through the PALLET_T ids that the
        // next statement deletes.
        fb::Statement palletRows(
            d, "EXECUTE BLOCK (S VARCHAR(64) = :S) AS DECLARE VARIABLE P INTEGER; BEGIN "
               "FOR SELECT ID FROM PALLET_T WHERE SHIPMENTNUMBER = :S AND DEPOSITANTE = 'DEMO' "
               "INTO :P DO DELETE FROM PALLET_R WHERE ID_PALLET = :P; END");
        fb::Statement palletHeaders(
            d, "DELETE FROM PALLET_T WHERE SHIPMENTNUMBER = :S AND DEPOSITANTE = 'DEMO'");
        fb::Statement newPallet(d,
                                "INSERT INTO PALLET_T (ID, DEPOSITANTE, SHIPMENTNUMBER, IDPLT) VALUES (:P, "
                                "'DEMO', :S, :IDPLT)");
        fb::Statement newRow(
            d, "INSERT INTO PALLET_R (ID_PALLET, CODICEKTW_CRT, ID_SEQUENZA) VALUES (:P, :CODE, :Q)");
        TSnapshotCorveLaneComponent snapshot(main, t);
        snapshot.setNumberSource(&generators);

        ShipmentFileReader reader(file);
        reader.open(true);
        std::vector<std::pair<qint64, qint64>> headers; // history key, shipment
        std::vector<QStringList> lines;
        int current = 0, progressivo = 0;
        // A new header starts whenever the shipment number changes. This works because the file
        // groups each shipment's lines together; a shipment appearing again later would get a
        // second header.
        while (reader.next()) {
            const int shipment = reader.field(ShipmentFields::ShipmentNo).toInt();
            if (shipment != current) {
                current = shipment;
                progressivo = 0;
                headers.emplace_back(generators.next(QStringLiteral("ID_CORVELANE_RIT_REPLICA")), shipment);
                header.set("H", headers.back().first).set("ID", shipment);
                for (const ShipmentField& f : ShipmentFields::all())
                    if (f.level == FieldLevel::Master && f.position <= 128) {
                        const QString value = reader.field(f.position).toString();
                        // Empty values and all date fields are bound as NULL; every other value is
                        // bound as text.
                        if (value.isEmpty() || f.kind == FieldKind::Date)
                            header.setNull(f.column);
                        else
                            header.set(f.column, value);
                    }
                header.execute();
            }
            // progressivo restarts at each header, so each shipment's cartons are numbered 1 to
            // 10.
            carton.set("H", headers.back().first).set("ID", shipment).set("N", ++progressivo);
            for (const ShipmentField& f : ShipmentFields::all())
                if (f.level == FieldLevel::Detail) {
                    const QString value = reader.field(f.position).toString();
                    if (value.isEmpty())
                        carton.setNull(f.column);
                    else
                        carton.set(f.column, value);
                }
            carton.execute();
        }
        // The return runs as a second pass, after every history row has been inserted, one
        // shipment at a time.
        for (const auto& [key, shipment] : headers) {
            update.set("H", key).set("ID", shipment);
            update.execute();
            remove.set("ID", shipment);
            remove.execute();
            copy.set("H", key);
            copy.execute();
            // The same e is used as the PRATICHE_EXTRA id and as the contact's PRATICA, linking
            // the two rows.
            const qint64 e = generators.next(QStringLiteral("ID_PRATICHE_EXTRA_COUNTER"));
            extra.set("E", e).set("ID", shipment);
            extra.execute();
            contact.set("C", generators.next(QStringLiteral("CODICECONTATTCOUNTER"))).set("E", e);
            contact.execute();
            const QString number = QString::number(shipment);
            palletRows.set("S", number);
            palletRows.execute();
            palletHeaders.set("S", number);
            palletHeaders.execute();
            for (int p = 0; p < 2; ++p) {
                const qint64 pallet = palletNumbers.next(QStringLiteral("PALLET_T_ID"));
                newPallet.set("P", pallet).set("S", number).set("IDPLT", QStringLiteral("P%1").arg(p));
                newPallet.execute();
                // Pallet P0 starts at carton 2 and P1 at carton 1, both stepping by 2, so P0 gets
                // 2,4,6,8,10 and P1 gets 1,3,5,7,9. This matches field 92, which gives even
                // cartons "P0" and odd cartons "P1".
                for (int c = 1 + (p == 0 ? 1 : 0); c <= kLinesPerShipment; c += 2) {
                    newRow.set("P", pallet)
                        .set("CODE", QStringLiteral("DM%1-%2").arg(shipment).arg(c))
                        .set("Q", palletNumbers.next(QStringLiteral("PALLET_R_ID_SEQUENZA")));
                    newRow.execute();
                }
            }
            passed.set("H", key);
            passed.execute();
            snapshot.Snapshot(shipment, SnapshotKind::DaReplica);
        }
        // Both commits fall inside the timed lambda, main database first.
        t.commit();
        d.commit();
    });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Sizes stay text until toInt, so an argument that is not a number counts as 0 shipments.
    QStringList sizes = app.arguments().mid(1);
    if (sizes.isEmpty())
        sizes = {QStringLiteral("2500"), QStringLiteral("5000")};
    try {
        std::printf("%10s %8s %22s %10s %7s\n", "shipments", "lines", "acquisition+return s", "floor s",
                    "ratio");
        for (const QString& size : sizes) {
            const int shipments = size.toInt();
            // A fresh folder per size, removed along with the file at the end of each iteration.
            QTemporaryDir folder;
            const QString file = folder.filePath(QStringLiteral("replica.csv"));
            writeFile(file, shipments);
            const double measured = acquireAndReturn(file, shipments);
            // The floor reads the same file as the acquisition, but writes into a separate
            // installation.
            const double base = floor(file, shipments);
            std::printf("%10d %8d %22.2f %10.2f %7.2f\n", shipments, shipments * kLinesPerShipment, measured,
                        base, measured / base);
            // Flushed so each size's row appears as soon as it is measured.
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        // A failed write, a failed acquisition, or any other exception ends all remaining sizes
        // with status 1.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
