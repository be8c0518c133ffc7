#pragma once

#include <QString>

#include <vector>

namespace corvelane {

// One carton on a pallet, as stored in PALLET_R of the dispenser archive.
struct TPalletRDBData {
    qint64 idPallet = 0;   // ID_PALLET: the ID of the pallet's PALLET_T row
    QString codiceKtwCrt;  // CODICEKTW_CRT: the carton's code; empty is stored as null
    qint64 idSequenza = 0; // ID_SEQUENZA, drawn from PALLET_R_ID_SEQUENZA when written
};

using TPalletRDBDataList = std::vector<TPalletRDBData>;

} // namespace corvelane
