#pragma once

namespace corvelane {

class ImportConsole;

// What "Acquisisci" runs. The console decides which acquisition a file takes; the shipment
// file intake carries the acquisitions themselves and installs its runner in the console.
// Each acquisition reports through the console's interaction and hands the names of its
// temporary files to ImportConsole::deleteTemporaryFiles when it ends.
class AcquisitionRunner {
public:
    virtual ~AcquisitionRunner() = default;

    // A shipment file chosen with "File" (pre-load, analysis, writing).
    virtual void runHandPicked(ImportConsole& console) = 0;
    // A file that "Import da Replica" generated, acquired into the Replica history.
    virtual void runReplicaGenerated(ImportConsole& console) = 0;
    // Missing provinces of customers and shipments filled from postal codes and cities.
    virtual void regulariseProvinces(ImportConsole& console) = 0;
};

} // namespace corvelane
