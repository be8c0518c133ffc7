#pragma once

#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QString>

#include <memory>

namespace corvelane {

namespace fb {
class Attachment;
}

// The shipments of one acquired file that the warehouse steps work on: the CORVELANE rows of
// the main archive whose shipment-name column holds the File Number, with a Shipment No
// (PROG_NR > 0), neither deleted nor cancelled, in Shipment No order; for a depositor that
// qualifies its exits by bow (IMPORT_FIOCCO_QUALIFICA 1) only the "BRT" and "PLT" ones. The
// File Number is bound, with its apostrophes in the "´" form the File Numbers are stored in.
//
// The selection runs in a transaction of its own. Its size comes first, from the same
// statement used as a derived table with the same parameters.
class ShipmentSelection {
public:
    struct Request {
        QString fileNumber;
        // CORVELANE_NAME, or CORVELANE_NAME01REPLICA in Replica work.
        QString nameColumn = QStringLiteral("CORVELANE_NAME");
        bool onlyBrtAndPlt = false;
        // The columns of CORVELANE a step reads, as SQL text.
        QString columns = QStringLiteral("ID, PROG_NR");
        // The order of the rows, as SQL text.
        QString orderBy = QStringLiteral("PROG_NR");
    };

    static QString sql(const Request& request);
    static QString countSql(const Request& request);

    ShipmentSelection(fb::Attachment& archive, Request request);
    ~ShipmentSelection();

    qint64 count();
    // Opens the rows; read them with rows().fetch().
    fb::Statement& open();
    fb::Statement& rows() { return *m_rows; }

private:
    void bind(fb::Statement& statement) const;

    Request m_request;
    fb::Transaction m_transaction;
    std::unique_ptr<fb::Statement> m_rows;
};

// The order of a shipment in the host warehouse database: the ORDINI row whose
// NUMEROORDINEDEP is the Shipment No. Orders of several depositors may share a number: the
// depositor's own is taken, else any, so that a check can still say whose it is.
class OrderLookup {
public:
    // `columns` of ORDINI (alias A), as SQL text.
    static QString sql(const QString& columns);

    OrderLookup(fb::Transaction& warehouse, const QString& depositor, const QString& columns);
    // True when an order was found; its columns are read from row().
    bool find(const QString& shipmentNo);
    fb::Statement& row() { return m_statement; }

private:
    fb::Statement m_statement;
};

} // namespace corvelane
