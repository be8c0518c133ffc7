#pragma once

#include "host/demo/DemoInstallation.h"
#include "platform/db/Attachment.h"
#include "platform/db/Transaction.h"
#include "tests/support/Databases.h"
#include "tests/support/TestInstallation.h"

#include <QString>

namespace corvelane::test {

// Inbound documents with their parcels in the host databases of a test installation: the
// document header in DOCSOL, its inbound entry in INDOC, parcels, pallets and products. Each
// statement runs in a connection of its own, so nothing stays open.
struct InboundFixture {
    explicit InboundFixture(const TestInstallation& installation)
        : warehouse(DemoInstallation(installation.home()).warehouseDatabase()),
          documents(DemoInstallation(installation.home()).documentsDatabase()) {}

    static void run(const QString& database, const QString& sql) {
        auto db = openDatabase(database);
        fb::Transaction t(*db);
        db->executeImmediate(t, sql.toStdString());
        t.commit();
    }

    // Takes away the demo's own inbound document (9001, its entry, pallet, product and four
    // parcels), for tests that count what a step writes into those tables.
    void removeDemoDocument() {
        run(warehouse, QStringLiteral("DELETE FROM DETTCOLL WHERE CODICEDOCUMENTOINGRESSO = 9001"));
        run(warehouse, QStringLiteral("DELETE FROM INDOC WHERE ID = 9001"));
        run(warehouse, QStringLiteral("DELETE FROM PALLET WHERE CODICE = 9001"));
        run(warehouse, QStringLiteral("DELETE FROM PRODCOL WHERE CODICEPRODCOLLO = 'DEMOPROD01'"));
        run(documents, QStringLiteral("DELETE FROM DOCSOL WHERE CODICE = 9001"));
    }

    // Document 501 "77" of 05/03/2024, truck "AB123CD", two pallets, 40 cartons; product "P1" of
    // the depositor with its measures; pallet 1 "PAL001" on position "12", pallet 2 "PAL002" on
    // "A01".
    void addSamples() {
        // A clean slate: the demo's own documents and parcels would be counted too.
        for (const char* table : {"DETTCOLL", "INDOC", "PALLET", "PRODCOL"})
            run(warehouse, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        run(documents, QStringLiteral("DELETE FROM DOCSOL"));
        document(501,
                 QStringLiteral("'77', '2024-03-05', 'CMR1', 'CMR2', NULL, 'TR1', NULL, NULL, 'SV', 2, 40, "
                                "'AB123CD'"));
        run(warehouse,
            QStringLiteral(
                "INSERT INTO PRODCOL (CODICEPRODCOLLO, CODICEDEPOSITANTE, DESCRIZIONE, DESCRIZIONE2, "
                "CLASSIFICAZIONE2, VALORE, PESO, VOLUMEMCB, QUANTITAMERCEDEFAULT) "
                "VALUES ('P1', 'DEMO', 'Mocassino; pelle', 'Assort. 36-41', 'SCARPE', 1234.50, 3.250, 0.040, "
                "12)"));
        run(warehouse, QStringLiteral("INSERT INTO PALLET (CODICE, SEGNAPALLET, CODICEDEPOSITANTE, "
                                      "POSIZIONE) VALUES (1, 'PAL001', 'DEMO', '12')"));
        run(warehouse, QStringLiteral("INSERT INTO PALLET (CODICE, SEGNAPALLET, CODICEDEPOSITANTE, "
                                      "POSIZIONE) VALUES (2, 'PAL002', 'DEMO', 'A01')"));
    }

    // A document header: `values` for NUMERODOC, DATADOC, CMR_REF_FILE_1..3, REF_TRUCK1..3,
    // SERVICE, TOTALEPALLET, NUMEROCARTONI, TARGACAMION.
    void document(int code, const QString& values) {
        run(documents, QStringLiteral("INSERT INTO DOCSOL (CODICE, NUMERODOC, DATADOC, CMR_REF_FILE_1, "
                                      "CMR_REF_FILE_2, CMR_REF_FILE_3, REF_TRUCK1, REF_TRUCK2, REF_TRUCK3, "
                                      "SERVICE, TOTALEPALLET, NUMEROCARTONI, TARGACAMION) VALUES (%1, %2)")
                           .arg(code)
                           .arg(values));
    }

    // An inbound entry of document `document`; `causal` is SQL ("NULL" or a quoted text).
    void entry(int id, int document, const QString& causal) {
        run(warehouse, QStringLiteral("INSERT INTO INDOC (ID, DEPOSITANTE, RIFDOCSOL, CAUSALE, "
                                      "CODICECLIENTEPROVENIENZA, CODICEFORNITOREPROVENIENZA) "
                                      "VALUES (%1, 'DEMO', %2, %3, 'CLI1', 'FOR1')")
                           .arg(id)
                           .arg(document)
                           .arg(causal));
    }

    // A parcel of product "P1" of entry `entry`; `pallet` is SQL ("NULL" or a code).
    void parcel(int code, const QString& label, int entry, const QString& status,
                const QString& pallet = QStringLiteral("1"),
                const QString& depositorLabel = QStringLiteral("DEP-%1")) {
        run(warehouse,
            QStringLiteral("INSERT INTO DETTCOLL (CODICECOLLO, DEPOSITANTE, CODICEABARRE, "
                           "CODICEABARREDEP, PALLET, PRODCOLLO, CODICEDOCUMENTOINGRESSO, STATUS, "
                           "RIFERIMENTOSPEDIZIONE1, NUMEROORDINEDEP) "
                           "VALUES (%1, 'DEMO', '%2', '%3', %4, 'P1', %5, '%6', 'SPED%1', 'ORD%1')")
                .arg(code)
                .arg(label, depositorLabel.arg(code), pallet)
                .arg(entry)
                .arg(status));
    }

    QString warehouse;
    QString documents;
};

} // namespace corvelane::test
