#pragma once

#include "intake/FilePallets.h"
#include "intake/PreLoadPresenter.h"

#include <memory>

namespace corvelane {

class AcquisitionRunner;
class Interaction;

// What the import console reaches beyond its own logic, built by the application layer: the
// console screen and the command line ask it for the acquisitions behind "Acquisisci", each
// with the parts that fit it, and for the Replica exchange's side of the intake.
class ConsoleWiring {
public:
    virtual ~ConsoleWiring() = default;

    // The client's pallets of a file, for "Annulla acquisiz.".
    virtual std::unique_ptr<FilePallets> filePallets() const = 0;

    // The acquisitions of a console that talks to the user through `ui`. Without a presenter
    // the pre-load's outcome is shown through `ui` as well.
    virtual std::unique_ptr<AcquisitionRunner>
    acquisitionRunner(Interaction& ui, std::unique_ptr<PreLoadPresenter> presenter) const = 0;
};

} // namespace corvelane
