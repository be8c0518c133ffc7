/*
 * Fixture for the inbound parcel entry tests, built on the warehouse fixture with the demo inbound
 * document removed. Cartons go into the main archive through IBDatabase1. The sample document goes
 * into the documents database. The pallet PAL1, a POSIZ row of the same code and the DEMO
 * depositor's SIGLASEGNADOC go into the warehouse database. Each write opens its own transaction
 * and commits it, so the rows are visible to the form or step under test at once. The count and
 * text helpers read single values back from any of the three databases.
 */
#pragma once

#include "tests/support/InboundFixture.h"
#include "tests/support/PrintTo.h"
#include "tests/warehouse/WarehouseFixture.h"

#include <QString>

#include <optional>

namespace corvelane::test {

// A carton of the main archive, with the columns product acquisition and parcel entry read.
struct Carton {
    std::optional<QString> barcode = QStringLiteral("B1"); // CODICE10_ORSETA
    std::optional<QString> model = QStringLiteral("SNK");
    std::optional<QString> color = QStringLiteral("Nero");
    std::optional<QString> barcodeClient;
    // No value by default, unlike the barcode, model, color and product.
    std::optional<QString> info2d;
    std::optional<QString> product = QStringLiteral("P1");
};

// The demo installation with the shipments and cartons of a file, the sample document and the
// entry pallet of parcel entry.
struct EntryFixture : WarehouseFixture {
    // Removing the demo document leaves only the documents a test adds.
    EntryFixture() { InboundFixture(installation).removeDemoDocument(); }

    // DOCSOL code of the sample document; tests set CodiceDocCampione to this number.
    static constexpr int kSample = 900;
    // PALLET code of PAL1; the entry test counts DETTCOLL rows with PALLET = 500.
    static constexpr int kPallet = 500;

    // ASS_CODE, assortment, pairs, description and insurance value are the same for every carton;
    // only the Carton fields and the two keys vary.
    void addCarton(int shipment, int progressive, const Carton& c) {
        fb::Transaction t(context->IBDatabase1());
        fb::Statement insert(
            t, "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA, MODEL, COLOR, "
               "BARCODE_CLIENT, INFO2D, PRODUCT, ASS_CODE, ASSORTMENT, PAIRS_QTY, DESCRIPTION, "
               "INSURANCE_VALUE_DEP_DETAIL) VALUES (:ID, :PROG, :BAR, :MODEL, :COLOR, :CLIENT, :INFO2D, "
               ":PRODUCT, 'A12', 'Assortimento 12', 12, 'Scarpa', 10)");
        insert.set("ID", shipment).set("PROG", progressive).set("BAR", c.barcode).set("MODEL", c.model);
        insert.set("COLOR", c.color).set("CLIENT", c.barcodeClient).set("INFO2D", c.info2d);
        insert.set("PRODUCT", c.product);
        insert.execute();
        t.commit();
    }

    // The sample document of `depositor` and the entry pallet "PAL1" of `palletDepositor`.
    void addSampleAndPallet(const QString& depositor = QStringLiteral("DEMO"),
                            const QString& palletDepositor = QStringLiteral("DEMO")) {
        // The depositor codes are placed inside quoted SQL text by arg, so they must not contain a
        // single quote.
        run(documentsDatabase(),
            QStringLiteral(
                "INSERT INTO DOCSOL (CODICE, CODICEDEPOSITANTE, NOTE, DESTINATARIO, CAUSALE, TIPODOC, "
                "VALORECOLLO, NUMEROCARTONI) VALUES (%1, '%2', 'Campione', NULL, 'ENT', 'T', 12.5, 3)")
                .arg(kSample)
                .arg(depositor));
        run(warehouseDatabase(), QStringLiteral("INSERT INTO PALLET (CODICE, SEGNAPALLET, CODICEDEPOSITANTE) "
                                                "VALUES (%1, 'PAL1', '%2')")
                                     .arg(kPallet)
                                     .arg(palletDepositor));
        run(warehouseDatabase(),
            QStringLiteral("INSERT INTO POSIZ (CODICE, IMPEGNOPROVVISORIO) VALUES ('PAL1', 1)"));
        // Gives DEMO the sign DX that entry reads when AssNumDocDaSegnaDoc is set.
        run(warehouseDatabase(),
            QStringLiteral("UPDATE CLIENTIDEP SET SIGLASEGNADOC = 'DX' WHERE CODICE = 'DEMO'"));
    }

    qint64 warehouseCount(const QString& sql) { return count(warehouseDatabase(), sql); }
    qint64 documentsCount(const QString& sql) { return count(documentsDatabase(), sql); }
    void archiveRun(const QString& sql) {
        fb::Transaction t(context->IBDatabase1());
        fb::Statement(t, sql.toStdString()).execute();
        t.commit();
    }
    // Single integer read from the main archive inside its own transaction.
    qint64 archiveCount(const QString& sql) {
        fb::Transaction t(context->IBDatabase1());
        fb::Statement q(t, sql.toStdString());
        return q.scalarInt();
    }
    // The first column of the first row, as text.
    static QString text(const QString& database, const QString& sql) {
        auto db = openDatabase(database);
        fb::Transaction t(*db);
        fb::Statement q(t, sql.toStdString());
        q.execute();
        // An empty QString when the query returns no row.
        return q.fetch() ? q.text(0) : QString();
    }
};

} // namespace corvelane::test
