/*
 * Test fixture on top of WarehouseFixture for the order steps. add writes a shipment and its
 * cartons to the main archive in one transaction and, by default, one parcel per carton to the
 * warehouse database. importOrders and pick then run TAcquisizioneOrdini and TPickingOrdini
 * through OperationRunner, each first queuing one Yes on the shared ui, so tests call add, then
 * importOrders, then pick. written summarises every table the acquisition touches as one string.
 * nothingWritten is that string when all of them are empty.
 */
#pragma once

#include "frame/Formats.h"
#include "tests/warehouse/WarehouseFixture.h"
#include "warehouse/AcquisizioneOrdini.h"
#include "warehouse/OperationRunner.h"
#include "warehouse/PickingOrdini.h"

#include <QDate>
#include <QStringList>

#include <optional>
#include <vector>

namespace corvelane::test {

// Shipments of a file in the main archive, their cartons as parcels in the host warehouse
// database (entered, on the positioned pallet 1 of depositor "DEMO"), and the two order steps
// run the way the console runs them, answered Yes.
struct OrderFixture : WarehouseFixture {
    // The file name given to every shipment and passed to every step.
    static constexpr const char* kFile = "F19";

    struct Shipment {
        int id = 0;
        int progNr = 0;
        QStringList cartons; // serials, CODICE10_ORSETA
        QString consigneeFull;
        QString country = QStringLiteral("IT");
        QString info4m;
        QString shipmType;
        QString logisticsService;
        QString name = QStringLiteral("Negozio Centro");
        QString address = QStringLiteral("Via Roma 1");
        std::optional<QDate> date = QDate(2024, 3, 5);
    };

    // Pallet 1 has position A01 and pallet 2 has none. Every parcel from addParcel goes on pallet
    // 1.
    OrderFixture() {
        // As every entry point does: dates read and shown "dd/MM/yyyy".
        Formats::applyModuleFormats();
        warehouse("INSERT INTO PALLET (CODICE, SEGNAPALLET, CODICEDEPOSITANTE, POSIZIONE) "
                  "VALUES (1, 'PAL1', 'DEMO', 'A01')");
        warehouse("INSERT INTO PALLET (CODICE, SEGNAPALLET, CODICEDEPOSITANTE) VALUES (2, 'PAL2', 'DEMO')");
    }

    void warehouse(const QString& sql) { run(warehouseDatabase(), sql); }
    qint64 warehouseCount(const QString& sql) { return count(warehouseDatabase(), sql); }
    qint64 archiveCount(const QString& sql) { return count(installation.mainArchive(), sql); }
    // One column of the rows of a query, as text, on a database of the installation.
    static QStringList column(const QString& database, const QString& sql) {
        auto db = openDatabase(database);
        fb::Transaction t(*db);
        fb::Statement q(t, sql.toStdString());
        q.execute();
        QStringList values;
        while (q.fetch())
            values << q.text(0);
        return values;
    }
    QStringList warehouseColumn(const QString& sql) { return column(warehouseDatabase(), sql); }

    // Sets one numeric column of depositor DEMO. The column name goes into the SQL as given.
    void setDepositorFlag(const QString& column, int value) {
        warehouse(
            QStringLiteral("UPDATE CLIENTIDEP SET %1 = %2 WHERE CODICE = 'DEMO'").arg(column).arg(value));
    }

    // The shipment with its cartons and, unless `parcels` is false, their parcels.
    void add(const Shipment& s, bool parcels = true) {
        {
            // The shipment and all its cartons are committed together, before any parcel is
            // written.
            fb::Transaction t(context->IBDatabase1());
            fb::Statement insert(
                t,
                "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, DELIVERY_TO_ZELKOCARGO, "
                "NAME_OF_DELIVERY_ADDRESS, ADDRESS, POSTAL_CODE, CITY, COUNTRY, PHONE, "
                "CUST_DELIVERY_CODE_FULL, "
                "INFO4M, SHIPM_TYPE, LOGISTICS_SERVICE) VALUES (:ID, :NAME, :PROG, :DATA, :RAGSOC, :ADDRESS, "
                "'20121', 'Milano', :COUNTRY, '+39 02 1234567', :FULL, :INFO4M, :TIPO, :RS)");
            // Empty optional texts become std::nullopt before binding. Name, address and country
            // are bound as they are.
            auto orNull = [](const QString& v) {
                return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
            };
            insert.set("ID", s.id)
                .set("NAME", QString::fromLatin1(kFile))
                .set("PROG", s.progNr)
                .set("DATA", s.date);
            insert.set("RAGSOC", s.name).set("ADDRESS", s.address).set("COUNTRY", s.country);
            insert.set("FULL", orNull(s.consigneeFull)).set("INFO4M", orNull(s.info4m));
            insert.set("TIPO", orNull(s.shipmType)).set("RS", orNull(s.logisticsService));
            insert.execute();
            fb::Statement carton(t, "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA) "
                                    "VALUES (:ID, :PROG, :SERIAL)");
            // Carton progressives start at 1 in list order, so cartons {S1, S1B, S1C} get 1, 2 and
            // 3.
            for (int i = 0; i < s.cartons.size(); ++i) {
                carton.set("ID", s.id).set("PROG", i + 1).set("SERIAL", s.cartons[i]);
                carton.execute();
            }
            t.commit();
        }
        // Parcels are written after the commit, by separate statements on the warehouse database,
        // one per carton serial.
        if (parcels)
            for (const QString& serial : s.cartons)
                addParcel(serial);
    }

    // A parcel of "DEMO" that has entered on the positioned pallet, consigned to "MAG".
    int addParcel(const QString& serial, const QString& extra = {}, const QString& extraValues = {}) {
        // Parcel codes count up from 1 across every call on this fixture, following the order of
        // the calls.
        const int code = ++m_parcels;
        // extra and extraValues add columns and values after DESTINATARIO. They go together;
        // giving only one leaves the column and value counts unequal.
        warehouse(
            QStringLiteral("INSERT INTO DETTCOLL (CODICECOLLO, CODICEABARRE, DEPOSITANTE, ENTRATO, USCITO, "
                           "PALLET, DESTINATARIO%3) VALUES (%1, '%2', 'DEMO', 1, 0, 1, 'MAG'%4)")
                .arg(code)
                .arg(serial, extra.isEmpty() ? QString() : QStringLiteral(", ") + extra,
                     extraValues.isEmpty() ? QString() : QStringLiteral(", ") + extraValues));
        return code;
    }

    // The default order date is text in dd/MM/yyyy, the format applied in the constructor.
    OperationResult importOrders(const QString& orderDate = QStringLiteral("10/03/2024"),
                                 bool automatic = false) {
        ui.answers.push_back(true);
        return OperationRunner(ui).run(std::make_unique<TAcquisizioneOrdini>(
            dataModule, ui, TAcquisizioneOrdini::Request{QString::fromLatin1(kFile), orderDate, automatic}));
    }
    OperationResult pick(int cartonCode = TPickingOrdini::SameAsParcel) {
        ui.answers.push_back(true);
        return OperationRunner(ui).run(std::make_unique<TPickingOrdini>(
            dataModule, ui, TPickingOrdini::Request{QString::fromLatin1(kFile), cartonCode}));
    }

    // Everything an order acquisition writes, to see that a refused or failed run wrote none.
    QString written() {
        QStringList counts;
        for (const char* table : {"ORDINI", "RIGORDV", "RIGORD", "MOVCOL", "CLIENTIDES", "LANCILAVORAZIONE",
                                  "CARTONIPKLIST", "DETTPKLIST"})
            counts << QStringLiteral("%1=%2")
                          .arg(QLatin1String(table))
                          .arg(warehouseCount(
                              QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))));
        counts << QStringLiteral("impegnati=%1")
                      .arg(warehouseCount(
                          QStringLiteral("SELECT COUNT(*) FROM DETTCOLL WHERE CODICEORDINEIMPEGNO IS NOT "
                                         "NULL OR IDLAVORAZIONE IS NOT NULL "
                                         "OR DESTINATARIO <> 'MAG'")));
        counts << QStringLiteral("trasferite=%1")
                      .arg(archiveCount(
                          QStringLiteral("SELECT COUNT(*) FROM CORVELANE WHERE TRASFERITOINDEPOTRIX = 1 OR "
                                         "STATUS_PRATICA = 'EVASA'")));
        return counts.join(QLatin1Char(' '));
    }
    // The exact value written returns when every count is zero, with the same keys in the same
    // order.
    static QString nothingWritten() {
        return QStringLiteral(
            "ORDINI=0 RIGORDV=0 RIGORD=0 MOVCOL=0 CLIENTIDES=0 LANCILAVORAZIONE=0 CARTONIPKLIST=0 "
            "DETTPKLIST=0 impegnati=0 trasferite=0");
    }

private:
    // Counter behind addParcel's codes.
    int m_parcels = 0;
};

} // namespace corvelane::test
