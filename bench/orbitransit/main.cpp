// The Orbitransit export benchmark; the "run" script beside this file drives it.
//
//   corvelane-orbitransit-bench SHIPMENTS CARTONS_PER_SHIPMENT FOLDER
//       a demo installation in FOLDER with SHIPMENTS shipments waiting for export (and as many
//       already exported), each with its cartons and their stock rows; then, each on a fresh
//       copy of the main archive and best of three:
//         export  the export as the screen runs it (files, contacts, statuses, one commit)
//         floor   the two SELECTs written raw and fetched, a bare contact insert per shipment
//                 and the status update, in one transaction
//       prints "shipments cartons export-seconds floor-seconds"

#include "bench/support/BenchRun.h"
#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/HostContextFactory.h"
#include "frame/Installation.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "host/demo/DemoInstallation.h"
#include "orbitransit/OrbitransitExport.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <functional>

using namespace corvelane;

namespace {

// Fills the main archive in one transaction: 2 * shipments shipments, each with cartonsPerShipment
// cartons and one stock row per carton, linked through the carton's label.
void fill(const QString& archivePath, int shipments, int cartonsPerShipment) {
    fb::Attachment archive;
    archive.connect(archivePath.toStdString(), bench::login());
    fb::Transaction transaction(archive);
    fb::Statement shipment(
        transaction,
        "INSERT INTO CORVELANE (ID, STATUSSPEDIZIONE, TRACKING_NUMBER, CUSTOMER_NAME, ORDER_NUMBER, "
        "ADDRESS, CITY, POSTAL_CODE, COUNTRY, QUANTITY_SHIPPED_CARTOON, GROSS_WEIGHT, VOLUME, "
        "DELIVERY_TO_ZELKOCARGO, CODICECLIENTE, BARCODE) VALUES (:ID, :STATUS, :TRK, :NAME, :ORD, "
        "'Via Roma 1', 'Milano', '20121', 'Italia', :N, 12.5, 0.25, CURRENT_DATE, 'C1', :BC)");
    fb::Statement carton(transaction, "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICEZELKO) "
                                      "VALUES (:ID, :N, :LABEL)");
    fb::Statement stock(transaction, "INSERT INTO CORVELANE_MAGAZZINO (ZELKOCARGO, REF_POSITION, PALLET) "
                                     "VALUES (:LABEL, :POS, :PALLET)");
    // Labels keep counting across all shipments. With 3 cartons per shipment, the second
    // shipment's first carton is Z000000004.
    int label = 0;
    // Waiting shipments first, then as many already exported: the queries must find theirs.
    for (int id = 1; id <= 2 * shipments; ++id) {
        // Names repeat every 997 ids (id 998 gives Cliente 1); the other text values are unique
        // per id.
        shipment.set("ID", id)
            .set("STATUS", id <= shipments ? "IN ESPORTA" : "ESPORTATA")
            .set("TRK", QStringLiteral("TRK%1").arg(id))
            .set("NAME", QStringLiteral("Cliente %1").arg(id % 997))
            .set("ORD", QStringLiteral("ORD%1").arg(id))
            .set("N", cartonsPerShipment)
            .set("BC", QStringLiteral("BC%1").arg(id));
        shipment.execute();
        for (int n = 1; n <= cartonsPerShipment; ++n) {
            const QString code = QStringLiteral("Z%1").arg(++label, 9, 10, QLatin1Char('0'));
            carton.set("ID", id).set("N", n).set("LABEL", code);
            carton.execute();
            // Position is label * 7919 modulo 5000, so label 1 gives 2919 and position order
            // differs from label order. Each pallet holds 40 labels, with labels 1 to 39 on P0.
            stock.set("LABEL", code)
                .set("POS", (label * 7919) % 5000)
                .set("PALLET", QStringLiteral("P%1").arg(label / 40));
            stock.execute();
        }
    }
    transaction.commit();
}

// The floor runs the same queries and writes as the export but writes no files, all in one
// transaction committed at the end.
void floorRun(const QString& archivePath) {
    fb::Attachment archive;
    archive.connect(archivePath.toStdString(), bench::login());
    fb::Transaction transaction(archive);
    fb::Statement count(transaction, "SELECT COUNT(*) FROM CORVELANE WHERE STATUSSPEDIZIONE = 'IN ESPORTA'");
    // The count is executed only so the query is paid for; its value is dropped.
    count.scalarInt();
    fb::Statement contact(transaction,
                          "INSERT INTO CONTATT (CODICE, PRATICA) VALUES (GEN_ID(CODICECONTATTCOUNTER, 1), "
                          ":PRATICA)");
    fb::Statement shipments(
        transaction,
        "SELECT TRACKING_NUMBER, CUSTOMER_NAME, CUSTOMER_REFERENCE_NUMBER, ORDER_NUMBER, "
        "NAME_OF_DELIVERY_ADDRESS, ADDRESS, DISTRICT, POSTAL_CODE, CITY, COUNTRY, COUNTRY_CODE, "
        "PHONE, E_MAIL, QUANTITY_SHIPPED_CARTOON, QUANTITY_SHIPPED_AS_CARTOON, "
        "QUANTITY_SHIPPED_AS_PALLET, SHOULD_BE_SENT_ON_PALLET, ESTIMATED_DISTRIB_DATE_VENLO, "
        "GROSS_WEIGHT, VOLUME, GOODS_VALUES, COD, DELIVERY_TO_ZELKOCARGO, DELIVERY_TO_CUSTOMER, POD, "
        "COD_DATE, CUST_DELIV_PROVINCE, ID, CODICECLIENTE FROM CORVELANE "
        "WHERE STATUSSPEDIZIONE = 'IN ESPORTA'");
    shipments.execute();
    while (shipments.fetch()) {
        // Column 27, counted from zero, is ID, giving one contact per waiting shipment.
        contact.set("PRATICA", shipments.integer(27));
        contact.execute();
    }
    fb::Statement picking(
        transaction,
        "SELECT C.REF_POSITION, C.PALLET, C.ZELKOCARGO, B.CUSTOMER_NAME, B.ADDRESS, B.CITY, "
        "B.ORDER_NUMBER, B.BARCODE, B.QUANTITY_SHIPPED_CARTOON, B.SHOULD_BE_SENT_ON_PALLET "
        "FROM CORVELANE_COLLI A LEFT JOIN CORVELANE B ON A.ID_PRATICA = B.ID "
        "LEFT JOIN CORVELANE_MAGAZZINO C ON A.CODICEZELKO = C.ZELKOCARGO "
        "WHERE B.STATUSSPEDIZIONE = 'IN ESPORTA' ORDER BY C.REF_POSITION, C.PALLET, C.ZELKOCARGO");
    picking.execute();
    // Rows are fetched and discarded, so the floor pays for reading the join and nothing more.
    while (picking.fetch()) {
    }
    // The status update comes after both SELECTs, so they still find every waiting shipment.
    fb::Statement status(transaction, "UPDATE CORVELANE SET STATUSSPEDIZIONE = 'ESPORTATA' "
                                      "WHERE STATUSSPEDIZIONE = 'IN ESPORTA'");
    status.execute();
    transaction.commit();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exits with 2 on a wrong argument count, 1 when an export falls short, and 0 otherwise.
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: corvelane-orbitransit-bench SHIPMENTS CARTONS_PER_SHIPMENT FOLDER\n");
        return 2;
    }
    const int shipments = args[1].toInt();
    const int cartons = args[2].toInt();
    // The trailing slash lets later paths be formed by plain concatenation, as in home followed by
    // export.csv.
    const QString home = QDir(args[3]).absolutePath() + QLatin1Char('/');
    qputenv("CORVELANE_HOME", home.toUtf8());
    Formats::applyModuleFormats();
    DemoInstallation demo(home);
    demo.create();
    const QString archive = demo.mainArchive();
    const QString original = home + QStringLiteral("dati/archivio-pieno.fdb");
    fill(archive, shipments, cartons);
    // The filled archive is moved aside and copied back before each run. Every run then starts
    // from the same waiting shipments, which the previous run's status update has already
    // consumed.
    QFile::rename(archive, original);

    const auto fresh = [&] {
        QFile::remove(archive);
        QFile::copy(original, archive);
    };
    double exportBest = 1e9, floorBest = 1e9;
    for (int run = 0; run < 3; ++run) {
        fresh();
        // Both sides keep the fastest of their three runs, and the floor runs first in each round.
        floorBest = std::min(floorBest, bench::seconds([&] { floorRun(archive); }));
        fresh();
        bench::YesInteraction ui;
        // The context is built after fresh() has restored the archive copy.
        const std::unique_ptr<TTabXForm> context =
            createHostContext(ui, DemoInstallation::kUserNumber, false);
        TDataModuleCorvelane dataModule(*context);
        OrbitransitExportResult result;
        exportBest = std::min(
            exportBest, bench::seconds([&] {
                result = OrbitransitExport(dataModule, ui).run({home + QStringLiteral("export.csv"), {}});
            }));
        // A run counts only if it exported exactly all waiting shipments and all of their cartons,
        // shipments * cartons; otherwise the benchmark stops.
        if (!result.exported() || result.shipments != shipments || result.cartons != shipments * cartons) {
            std::fprintf(stderr, "export ended early: %s\n", qPrintable(result.message));
            return 1;
        }
    }
    std::printf("%d %d %.3f %.3f\n", shipments, shipments * cartons, exportBest, floorBest);
    return 0;
}
