#pragma once

#include "warehouse/WarehouseOperation.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvelane {

// "Import colli speciali": copies the cartons of a file that need special handling, those of
// shipments qualified other than "BRT" or with cartons on the client's pallet, into
// COLLISPECIALI of the dispenser archive, from which special labels and handling are driven.
// Each carton is copied once, by its barcode: one already there is left alone, the cartons of
// one line (which share its barcode) give one copy, and one without a barcode is never copied
// (nothing could tell it apart on the next run).
//
// Only for depositors with the exit qualification ("Import fiocco tenendo conto delle
// qualifiche Exit") and a carton sign whose warehouse line the dispenser archive knows. The
// inserts run in a transaction of the step's own on the dispenser archive; a failing insert is
// logged and the others go on, what was written is committed, and the run then ends with an
// error that gives the number of failures.
class TImportColliSpeciali : public WarehouseOperation {
public:
    struct Request {
        QString fileNumber;
    };

    struct Counters {
        qint64 toCopy = 0;   // found by the check
        qint64 inserted = 0; // written
        qint64 failed = 0;
    };

    TImportColliSpeciali(TDataModuleCorvelane& dataModule, Interaction& ui, Request request);
    ~TImportColliSpeciali() override;

    bool Verifica() override;
    bool ChiediConferma() override;
    bool Esegui() override;

    const Counters& counters() const { return m_counters; }
    const QString& sign() const { return m_sign; }
    const QString& line() const { return m_line; }

    // PLT_CLI of a carton: none off the pallet, "PLT CLI-SA" for an "SA" shipment, else "PLT CLI".
    static std::optional<QString> palletMark(qint64 cartonsOnPallet, const QString& qualification);

    // The statements, for the check that every one prepares against its database's layout.
    static QString depositorSql();
    static QString lineSql();
    static QString cartonsSql();
    static QString presentSql();
    static QString insertSql();

private:
    struct Carton {
        QString code;
        QString qualification;
        QString consigneeName, customerName, address, country, postalCode, city, deliveryCode;
        qint64 totalCartons = 0;
        qint64 onPallet = 0;
        QString albaran;
        std::optional<qint64> shipmentNo;
    };

    void openDispenser();
    void readDepositor();

    Request m_request;
    QString m_sign;
    QString m_line;
    std::vector<Carton> m_cartons;
    Counters m_counters;
};

} // namespace corvelane
