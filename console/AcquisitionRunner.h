#pragma once

#include "intake/AcquisitionRequest.h"
#include "intake/AcquisitionResult.h"

namespace corvelane {

class ImportConsole;

// What "Acquisisci" runs. The console decides which acquisition a file takes and hands it
// the request; the application layer installs the runner with the subsystems it needs.
class AcquisitionRunner {
public:
    virtual ~AcquisitionRunner() = default;

    // A shipment file chosen with "File" (pre-load, analysis, writing).
    virtual AcquisitionResult runHandPicked(const AcquisitionRequest& request) = 0;
    // A file that "Import da Replica" generated, acquired into the Replica history.
    virtual AcquisitionResult runReplicaGenerated(const AcquisitionRequest& request) = 0;
    // Missing provinces of customers and shipments filled from postal codes and cities.
    virtual void regulariseProvinces(ImportConsole& console) = 0;
};

} // namespace corvelane
