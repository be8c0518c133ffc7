/*
 * Runs the Orbitransit export for one shipment file. On success it writes the shipment path and
 * then the picking path to out, one per line, in UTF-8 with native separators. Exported gives 0,
 * Nothing or Declined give 1, and NoFile, Failed or any value not listed give 2.
 */
#include "cli/OrbitransitCommand.h"

#include "orbitransit/OrbitransitExport.h"

#include <QDir>

namespace corvelane {

int runOrbitransitCommand(TDataModuleCorvelane& dataModule, Interaction& ui, const QString& file,
                          std::FILE* out) {
    OrbitransitExportRequest request;
    request.shipmentFile = file;
    const OrbitransitExportResult result = OrbitransitExport(dataModule, ui).run(request);
    using Outcome = OrbitransitExportResult::Outcome;
    switch (result.outcome) {
    case Outcome::Exported:
        std::fprintf(out, "%s\n%s\n", QDir::toNativeSeparators(result.shipmentFile).toUtf8().constData(),
                     QDir::toNativeSeparators(result.pickingFile).toUtf8().constData());
        return 0;
    case Outcome::Nothing:
    case Outcome::Declined:
        return 1;
    case Outcome::NoFile:
    case Outcome::Failed:
        break;
    }
    return 2;
}

} // namespace corvelane
