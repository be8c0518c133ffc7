#pragma once

#include "platform/db/Attachment.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace corvelane {

class Interaction;
class TTabXForm;
namespace fb {
class Statement;
class Transaction;
} // namespace fb

// "Regolarizza provincie", also run after an acquisition when the console's option is set:
// fills the missing province of the customers (CLIENTI) and then of the shipments
// (CORVELANE) from the postal code, through CAP_PROVINCE of the host warehouse database, or
// from a province written in brackets in the city, and then strips such brackets from the
// cities of rows that have a province. Everything is reported in the summary memo.
//
// Each table goes through two phases, each one transaction of the main archive committed at
// its end; a row that cannot be updated is reported, counted and skipped. Running it again
// touches only the rows still without a province or still with a bracket in the city.
class ProvinceRegularisation {
public:
    enum class Outcome {
        Done,        // both tables went through (anomalies are reported, not failures)
        NoWarehouse, // the host warehouse database is not set, missing or unreachable
        Failed,      // a database error of the main archive stopped the run
    };

    ProvinceRegularisation(TTabXForm& context, Interaction& ui);
    ~ProvinceRegularisation();
    ProvinceRegularisation(const ProvinceRegularisation&) = delete;
    ProvinceRegularisation& operator=(const ProvinceRegularisation&) = delete;

    Outcome run();

    // The columns and the words of one of the two tables.
    struct Table;

private:
    // What CAP_PROVINCE says of a postal code.
    struct PostcodeProvince {
        enum class Kind { Found, NotFound, Multiple } kind = Kind::NotFound;
        QString province;
    };

    Outcome regularise(const Table& table);
    bool correct(const Table& table, fb::Transaction& transaction, qint64 count);
    bool clean(const Table& table);
    bool openWarehouse();
    PostcodeProvince lookUp(const QString& postcode);
    void failed(const QString& text);

    TTabXForm& m_context;
    Interaction& m_ui;
    fb::Attachment m_warehouse;
    std::unique_ptr<fb::Transaction> m_warehouseTransaction;
    std::unique_ptr<fb::Statement> m_exactPostcode;
    std::unique_ptr<fb::Statement> m_postcodePrefix;
    // The postal-code table does not change during a run: each code is looked up once.
    QHash<QString, PostcodeProvince> m_postcodes;
};

} // namespace corvelane
