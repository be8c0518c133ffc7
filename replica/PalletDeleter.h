#pragma once

#include <QString>

#include <memory>

namespace corvelane {

namespace fb {
class Statement;
class Transaction;
} // namespace fb

// Deletes the client's pallets of one shipment from the dispenser archive: the PALLET_R rows
// of each of its PALLET_T headers, then the headers. A shipment number is unique only
// within one file and the dispenser archive is shared by depositors, so only the pallets
// registered for this depositor are touched (an empty depositor means the pallets written
// without one).
class TPalletDeleter {
public:
    // `transaction` is on the dispenser archive; the caller commits or rolls it back.
    TPalletDeleter(fb::Transaction& transaction, const QString& depositor);
    ~TPalletDeleter();
    TPalletDeleter(const TPalletDeleter&) = delete;
    TPalletDeleter& operator=(const TPalletDeleter&) = delete;

    // Database errors propagate.
    void deleteShipment(const QString& shipmentNumber);

private:
    fb::Transaction& m_transaction;
    QString m_depositor;
    std::unique_ptr<fb::Statement> m_delete;
};

} // namespace corvelane
