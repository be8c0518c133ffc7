#pragma once

#include <QStringList>

#include <optional>

namespace corvelane {

// The totals of one acquisition's writing, as the summary memo reports them. The counts
// describe what the commit makes permanent: a shipment rolled back after it was created is
// taken off the created ones, with its cartons, clients and contact.
struct AcquisitionSummary {
    qint64 shipmentsCreated = 0;
    qint64 shipmentsFailed = 0;
    qint64 cartonsAdded = 0;
    qint64 cartonsFailed = 0;
    std::optional<qint64> ordersAdded; // nothing when adding the orders failed
    qint64 clientsAcquired = 0;
    qint64 invoiceHoldersAcquired = 0;
    qint64 provincesFilled = 0;
    qint64 clientsFailed = 0;
    qint64 contactsAcquired = 0;
    qint64 contactsFailed = 0;

    // Something did not go in: the end message is then a warning.
    bool hasFailures() const;
    // "Terminata acquisizione file", an empty line and the totals.
    QStringList lines() const;
};

} // namespace corvelane
