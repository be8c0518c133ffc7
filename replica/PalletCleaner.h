#pragma once

#include <QString>

namespace corvelane {

namespace fb {
class Attachment;
}

// Deletes the client's pallets of every shipment of a file (by CORVELANE_NAME) from the
// dispenser archive, for one depositor, in one transaction: all of them or none.
class TPalletCleaner {
public:
    TPalletCleaner(fb::Attachment& mainArchive, fb::Attachment& dispenserArchive, const QString& depositor);

    // Database errors propagate, after both transactions are rolled back.
    void cleanFile(const QString& fileName);

private:
    fb::Attachment& m_mainArchive;
    fb::Attachment& m_dispenserArchive;
    QString m_depositor;
};

} // namespace corvelane
