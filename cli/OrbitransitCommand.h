#pragma once

#include <QString>

#include <cstdio>

namespace corvelane {

class Interaction;
class TDataModuleCorvelane;

// "orbitransit-export FILE": the export as the screen's "Export" runs it; on success the paths
// of the shipment file and of the picking file, one per line, on `out`. Returns the exit
// status: 0 exported, 1 nothing to export or declined, 2 error.
int runOrbitransitCommand(TDataModuleCorvelane& dataModule, Interaction& ui, const QString& file,
                          std::FILE* out);

} // namespace corvelane
