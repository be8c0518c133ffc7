/*
 * Hands the console's province regularisation to a ProvinceRegularisation built from the console's
 * context and interaction, and runs it.
 */
#include "intake/IntakeAcquisitionRunner.h"

#include "frame/console/ImportConsole.h"
#include "intake/ProvinceRegularisation.h"

namespace corvelane {

void IntakeAcquisitionRunner::runHandPicked(ImportConsole&) {}

void IntakeAcquisitionRunner::runReplicaGenerated(ImportConsole&) {}

void IntakeAcquisitionRunner::regulariseProvinces(ImportConsole& console) {
    ProvinceRegularisation(console.context(), console.interaction()).run();
}

} // namespace corvelane
