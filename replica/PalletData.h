#pragma once

#include "replica/PalletRDBData.h"
#include "replica/PalletTDBData.h"

namespace corvelane {

// A composed pallet: its header and the cartons on it, in the order they joined.
struct TPalletData {
    TPalletTDBData header;
    TPalletRDBDataList rows;
};

} // namespace corvelane
