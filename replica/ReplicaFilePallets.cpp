/*
 * Links the Replica exchange to the FilePallets interface. Registration copies the registration
 * data into the pallet importer's settings and hands them to registerFilePallets for the file
 * number. Deletion runs one TPalletDeleter over the listed shipment numbers, inside the dispenser
 * transaction it is given.
 */
#include "replica/ReplicaFilePallets.h"

#include "replica/PalletDeleter.h"
#include "replica/PalletRegistration.h"

namespace corvelane {

void ReplicaFilePallets::registerPallets(Interaction& ui, const Registration& registration,
                                         const QString& fileNumber) {
    TPalletImporter::Settings settings;
    settings.company = registration.company;
    settings.depositor = registration.depositor;
    // The registration's carton sign is the importer's carton mark prefix.
    settings.cartonMarkPrefix = registration.cartonSign;
    settings.userNumber = registration.userNumber;
    settings.mainArchive = registration.mainArchive;
    settings.dispenserArchive = registration.dispenser;
    settings.barcodeSource = registration.barcodeSource;
    registerFilePallets(ui, settings, fileNumber);
}

void ReplicaFilePallets::deletePallets(fb::Transaction& dispenser, const QString& depositor,
                                       const QStringList& shipmentNumbers) {
    // One deleter serves every shipment in the list, in the given order; an empty list deletes
    // nothing.
    TPalletDeleter deleter(dispenser, depositor);
    for (const QString& shipment : shipmentNumbers)
        deleter.deleteShipment(shipment);
}

} // namespace corvelane
