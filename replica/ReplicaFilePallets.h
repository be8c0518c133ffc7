#pragma once

#include "intake/FilePallets.h"

namespace corvelane {

// The client's pallets of an acquired or cancelled file, done by the pallet composer, the
// importer and the deleter of the Replica exchange.
class ReplicaFilePallets : public FilePallets {
public:
    void registerPallets(Interaction& ui, const Registration& registration,
                         const QString& fileNumber) override;
    void deletePallets(fb::Transaction& dispenser, const QString& depositor,
                       const QStringList& shipmentNumbers) override;
};

} // namespace corvelane
