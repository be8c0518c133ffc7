/*
 * Fixture for exit qualification and special parcels. It writes shipments and cartons into the
 * main archive through IBDatabase1, sets the DEMO depositor's threshold and flag in the warehouse
 * database, and sets a sign's line in the dispenser archive. Empty texts in Shipment and carton
 * arguments are sent as absent values. Empty decimals go through decimal, which gives nullopt for
 * empty text and Decimal::parse otherwise. Every write commits its own transaction. shipmType
 * distinguishes a NULL column, shown as "NULL", from a missing shipment, which gives an empty
 * string.
 */
#pragma once

#include "platform/Decimal.h"
#include "tests/warehouse/WarehouseFixture.h"

#include <QString>

#include <optional>

namespace corvelane::test {

// The demo installation with the shipments, cartons and depositor settings that exit
// qualification, the provisional valuation and the special parcels read.
struct ExitFixture : WarehouseFixture {
    // One CORVELANE row; each field fills the matching placeholder of add, and the address columns
    // are fixed.
    struct Shipment {
        int id = 0;
        int progNr = 0;
        std::optional<int> quantity;
        QString cod; // "0.01"; empty for none
        int telCall = 0;
        // True stores one fixed delivery date; false stores none.
        bool shipDate = false;
        QString note;
        int appoint = 0;
        QString shipmType;
        std::optional<QString> pratica;
        std::optional<QString> eliminaz;
        int onPallet = 0;
        QString weight; // TOT_WEIGHT_SHIPM, empty for none
        QString volume;
        // Default F1 matches the file number that the console tests open.
        QString fileNumber = QStringLiteral("F1");
    };

    void add(const Shipment& s) {
        fb::Transaction t(context->IBDatabase1());
        fb::Statement insert(
            t,
            "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, TOT_QTY_SHIPMENT, COD, TEL_CALL, "
            "DELIVERY_TO_CUSTOMER, DELIVERY_NOTE, DELIV_APPOINT, SHIPM_TYPE, STATUS_PRATICA, "
            "STATUS_ELIMINAZ, "
            "CRT_ON_PLT, TOT_WEIGHT_SHIPM, TOT_VOL_SHIPM, NAME_OF_DELIVERY_ADDRESS, CUSTOMER_NAME, ADDRESS, "
            "COUNTRY, POSTAL_CODE, CITY, CUST_DELIV_CODE, CUST_DELIV_PROVINCE) "
            "VALUES (:ID, :NAME, :PROG, :QTY, :COD, :TEL, :SHIPDATE, :NOTE, :APPOINT, :TIPO, :PRATICA, "
            ":ELIMINAZ, :PLT, :WEIGHT, :VOL, :DEST, :CLI, :ADDR, 'IT', '20100', 'MILANO', :DELIVCODE, 'MI')");
        // An empty quantity optional leaves TOT_QTY_SHIPMENT without a value.
        insert.set("ID", s.id).set("NAME", s.fileNumber).set("PROG", s.progNr).set("QTY", s.quantity);
        insert.set("COD", decimal(s.cod))
            .set("TEL", s.telCall)
            .set("APPOINT", s.appoint)
            .set("PLT", s.onPallet);
        insert.set("SHIPDATE", s.shipDate ? std::optional<QDate>(QDate(2026, 12, 20)) : std::nullopt);
        insert.set("NOTE", s.note.isEmpty() ? std::optional<QString>() : s.note);
        insert.set("TIPO", s.shipmType.isEmpty() ? std::optional<QString>() : s.shipmType);
        insert.set("PRATICA", s.pratica).set("ELIMINAZ", s.eliminaz);
        insert.set("WEIGHT", decimal(s.weight)).set("VOL", decimal(s.volume));
        // Texts derived from the id: shipment 1 gets Dest 1 and DC1, which the special parcels
        // test expects as RAGSOC_DEST and PROVINCIA.
        insert.set("DEST", QStringLiteral("Dest %1").arg(s.id))
            .set("CLI", QStringLiteral("Cliente %1").arg(s.id));
        // ADDR is an empty text, not an absent value; the special parcels test expects its copy to
        // be NULL.
        insert.set("ADDR", QString()).set("DELIVCODE", QStringLiteral("DC%1").arg(s.id));
        insert.execute();
        t.commit();
    }

    // Weight 1 and volume 0.1 unless given; an empty barcode or albaran is stored as no value.
    void addCarton(int shipment, int progressivo, const QString& barcode,
                   const QString& weight = QStringLiteral("1"), const QString& volume = QStringLiteral("0.1"),
                   const QString& albaran = {}) {
        fb::Transaction t(context->IBDatabase1());
        fb::Statement insert(
            t, "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA, "
               "CRT_GROSS_WEIGHT, CRT_VOL, ALBARAN) VALUES (:ID, :PROG, :BARCODE, :W, :V, :ALB)");
        insert.set("ID", shipment).set("PROG", progressivo);
        insert.set("BARCODE", barcode.isEmpty() ? std::optional<QString>() : barcode);
        insert.set("W", decimal(weight)).set("V", decimal(volume));
        insert.set("ALB", albaran.isEmpty() ? std::optional<QString>() : albaran);
        insert.execute();
        t.commit();
    }

    // The demo depositor's qualification settings; the sign's line in the dispenser archive.
    void setDepositor(std::optional<int> threshold, std::optional<int> qualificationFlag = 1) {
        auto db = openDatabase(warehouseDatabase());
        fb::Transaction t(*db);
        fb::Statement update(t,
                             "UPDATE CLIENTIDEP SET SOGLIAPALLET = :SOGLIA, IMPORT_FIOCCO_QUALIFICA = :FLAG "
                             "WHERE CODICE = 'DEMO'");
        // A nullopt flag leaves IMPORT_FIOCCO_QUALIFICA without a value, which the refusal test
        // uses.
        update.set("SOGLIA", threshold).set("FLAG", qualificationFlag);
        update.execute();
        t.commit();
    }
    // UPDATE OR INSERT matching SIGLA keeps one row per sign, so a later call overwrites the line.
    void setLine(const QString& sign, const std::optional<QString>& line) {
        auto db = openDatabase(dispenserArchive());
        fb::Transaction t(*db);
        fb::Statement insert(t,
                             "UPDATE OR INSERT INTO SIGLESEGNACARTONI (SIGLA, LINEA) VALUES (:SIGLA, :LINEA) "
                             "MATCHING (SIGLA)");
        insert.set("SIGLA", sign).set("LINEA", line);
        insert.execute();
        t.commit();
    }

    QString dispenserArchive() const { return DemoInstallation(installation.home()).dispenserArchive(); }

    // SHIPM_TYPE of a shipment, "NULL" when it has none.
    QString shipmType(int id) {
        fb::Transaction t(context->IBDatabase1());
        fb::Statement q(t, "SELECT SHIPM_TYPE FROM CORVELANE WHERE ID = :ID");
        q.set("ID", id);
        q.execute();
        // "NULL" for a shipment without type; an empty string when no shipment has this id.
        return q.fetch() ? q.optText(0).value_or(QStringLiteral("NULL")) : QString();
    }

    static std::optional<Decimal> decimal(const QString& text) {
        return text.isEmpty() ? std::nullopt : Decimal::parse(text);
    }
};

} // namespace corvelane::test
