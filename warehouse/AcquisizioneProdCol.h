#pragma once

#include "platform/Decimal.h"
#include "warehouse/WarehouseOperation.h"

#include <QString>

#include <optional>

namespace corvelane {

// Product acquisition ("Import prodotti collo"): every product of a shipment file's cartons
// becomes a parcel product (PRODCOL, per depositor) and, unless PopolaTabAccessorie is "1", a
// client product record (ORSETACOD, per barcode, remembering the first and the last file that
// brought it). Products already known are listed and, with force update, updated.
//
// Rows are written one by one: a row the database refuses is reported in the memo and the run
// goes on; the rows that worked are committed. The file is marked as transferred
// (TRASFERITOPRODCOL) only when every row worked, so that a file with missing products stays
// in the list of files to acquire; a run with force update completes it.
//
// The import console's older section ("Import prodotti collo su depotrix") runs the same class
// as the ImportConsole variant: it always fills ORSETACOD, writes the user's own number as the
// operator, marks cancelled shipments too, shows a failed connection as an error and a failed
// marking as an error after which the run still completes.
class TAcquisizioneProdCol : public WarehouseOperation {
public:
    enum class Variant { QuickTransfer, ImportConsole };

    struct Request {
        QString fileNumber;
        bool forceUpdate = false; // "Forza aggiornamento barcode già acquisiti"
        Variant variant = Variant::QuickTransfer;
    };

    struct Counters {
        qint64 total = 0;   // distinct products of the file
        qint64 present = 0; // of these, already in the warehouse database
        qint64 errors = 0;  // rows the database refused
    };

    // One distinct product of the file's cartons.
    struct Product {
        std::optional<QString> barcode; // CODICE10_ORSETA
        std::optional<QString> model;
        std::optional<QString> product;
        std::optional<QString> color;
        std::optional<QString> assCode;
        std::optional<QString> assortment;
        std::optional<qint64> pairsQty;
        std::optional<QString> description;
        std::optional<Decimal> insuranceValue;
        std::optional<QString> barcodeClient;
    };

    TAcquisizioneProdCol(TDataModuleCorvelane& dataModule, Interaction& ui, Request request);

    bool Verifica() override;
    bool ChiediConferma() override;
    bool Esegui() override;

    // ORSETACOD is filled (and BARCODE_CLIENT read) unless PopolaTabAccessorie is "1"; always
    // in the import console's variant.
    bool populatesOrsetacod() const { return m_populate; }
    // The code written into OP1/OP2.
    int writerCode() const;
    const Counters& counters() const { return m_counters; }

    // PRODCOL's DESCRIZIONE: MODEL, a blank and COLOR; null only when both are empty.
    static std::optional<QString> descrizione(const std::optional<QString>& model,
                                              const std::optional<QString>& color);

private:
    bool consoleVariant() const { return m_request.variant == Variant::ImportConsole; }
    QString sourceSql() const;
    Product readProduct(fb::Statement& source) const;
    void markTransferred();

    Request m_request;
    bool m_populate = true;
    Counters m_counters;
};

} // namespace corvelane
