#pragma once

#include "replica/PalletImporter.h"

#include <QString>

#include <optional>

namespace corvelane {

class Interaction;

// The registration of the client's pallets that follows the acquisition of a file: composes
// the pallets of its shipments, writes them, and reports each step in the summary memo
// ("Verifica dati pallet", the findings, "Registrati {n} pallet" or the failure). A failure
// is reported, never raised: the acquisition it follows is already committed.
// Returns the number of pallets written (0 when there were none), or nothing on failure.
std::optional<int> registerFilePallets(Interaction& interaction, const TPalletImporter::Settings& settings,
                                       const QString& fileName);

} // namespace corvelane
