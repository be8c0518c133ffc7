// The carton barcode assignment benchmark; the "run" script beside this file drives it.
//
//   corvelane-barcodes-bench fill CARTONS FOLDER
//       a demo installation in FOLDER whose main archive holds CARTONS cartons without barcode
//       (ten to a shipment) and as many with one
//   corvelane-barcodes-bench assign FOLDER
//       "Metti barcode Zelko dove manca" as the console runs it, answered Yes
//   corvelane-barcodes-bench floor FOLDER
//       the same work written bare: the cartons without barcode read in order, one block of
//       the parcel counter, an update by key per carton prepared once, the log row, one commit
//   assign and floor print "seconds peak-resident-KB cartons"

#include "bench/support/BenchRun.h"
#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/HostContextFactory.h"
#include "frame/Installation.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "host/demo/DemoInstallation.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "warehouse/BarcodeAssignment.h"

#include <QCoreApplication>
#include <QDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <functional>

using namespace corvelane;

namespace {

void fill(const QString& archivePath, int cartons) {
    fb::Attachment archive;
    archive.connect(archivePath.toStdString(), bench::login());
    fb::Transaction transaction(archive);
    archive.executeImmediate(transaction, "DELETE FROM CORVELANE_COLLI");
    fb::Statement carton(transaction,
                         "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA) "
                         "VALUES (:ID, :N, :BARCODE)");
    // Shipments with and without barcodes alternate, so the run must find its cartons.
    for (int i = 0; i < 2 * cartons; ++i) {
        const int shipment = 100000 + i / 10;
        carton.set("ID", shipment).set("N", i % 10 + 1);
        if (shipment % 2 == 0)
            carton.set("BARCODE", QStringLiteral("OLD%1").arg(i));
        else
            carton.setNull("BARCODE");
        carton.execute();
    }
    transaction.commit();
}

qint64 floorRun(const DemoInstallation& demo) {
    fb::Attachment archive;
    archive.connect(demo.mainArchive().toStdString(), bench::login());
    fb::Attachment warehouse;
    warehouse.connect(demo.warehouseDatabase().toStdString(), bench::login());
    fb::Transaction transaction(archive);
    const qint64 missing =
        fb::Statement(transaction, "SELECT COUNT(*) FROM CORVELANE_COLLI WHERE CODICE10_ORSETA IS NULL")
            .scalarInt();
    qint64 number = 0;
    {
        fb::Transaction draw(warehouse);
        fb::Statement block(draw, "SELECT GEN_ID(CODICECOLLOCOUNTER, CAST(:N AS BIGINT)) FROM RDB$DATABASE");
        block.set("N", missing).execute();
        block.fetch();
        number = block.integer(0) - missing + 1;
        draw.commit();
    }
    fb::Statement update(transaction, "UPDATE CORVELANE_COLLI SET CODICE10_ORSETA = :BARCODE "
                                      "WHERE ID_PRATICA = :ID AND PROGRESSIVO = :N");
    fb::Statement cartons(transaction, "SELECT ID_PRATICA, PROGRESSIVO FROM CORVELANE_COLLI "
                                       "WHERE CODICE10_ORSETA IS NULL ORDER BY ID_PRATICA, PROGRESSIVO");
    cartons.execute();
    QString first, last;
    while (cartons.fetch()) {
        last = QStringLiteral("DM%1").arg(number++, 7, 10, QLatin1Char('0'));
        if (first.isEmpty())
            first = last;
        update.set("BARCODE", last).set("ID", cartons.integer(0)).set("N", cartons.integer(1)).execute();
    }
    fb::Statement log(transaction, "INSERT INTO LOG_GEN_BARCODE (ID, DATA_ORA, OPERATORE, BARCODE_INIZIO, "
                                   "BARCODE_FINE) VALUES (GEN_ID(ID_LOG_GEN_BARCODE_COUNTER, 1), "
                                   "CURRENT_TIMESTAMP, 1, :FIRST, :LAST)");
    log.set("FIRST", first).set("LAST", last).execute();
    transaction.commit();
    return missing;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool filling = args.size() == 4 && args[1] == QLatin1String("fill");
    if (!filling &&
        !(args.size() == 3 && (args[1] == QLatin1String("assign") || args[1] == QLatin1String("floor")))) {
        std::fprintf(stderr,
                     "usage: corvelane-barcodes-bench fill CARTONS FOLDER | assign FOLDER | floor FOLDER\n");
        return 2;
    }
    const QString home = QDir(args.last()).absolutePath() + QLatin1Char('/');
    qputenv("CORVELANE_HOME", home.toUtf8());
    Formats::applyModuleFormats();
    DemoInstallation demo(home);
    if (filling) {
        demo.create();
        fill(demo.mainArchive(), args[2].toInt());
        return 0;
    }

    qint64 cartons = 0;
    double elapsed = 0;
    if (args[1] == QLatin1String("floor")) {
        elapsed = bench::seconds([&] { cartons = floorRun(demo); });
    } else {
        bench::YesInteraction ui;
        const std::unique_ptr<TTabXForm> context =
            createHostContext(ui, DemoInstallation::kUserNumber, false);
        TDataModuleCorvelane dataModule(*context);
        BarcodeAssignmentResult result;
        elapsed = bench::seconds([&] { result = BarcodeAssignment(dataModule, ui).run(); });
        if (result.outcome != BarcodeAssignmentResult::Outcome::Assigned) {
            std::fprintf(stderr, "assignment ended early: %s\n", qPrintable(result.message));
            return 1;
        }
        cartons = result.assigned;
    }
    std::printf("%.3f %ld %lld\n", elapsed, bench::peakKilobytes(), static_cast<long long>(cartons));
    return 0;
}
