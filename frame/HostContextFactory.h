#pragma once

#include <memory>

namespace corvelane {

class Interaction;
class TTabXForm;

// The host context of one opening, built the way every entry point builds it: the user
// database of the installation, the user selected by number, the user's "Archivio" as a
// context row and the main archive connected to it; for the import console also the
// "BinDir" and "TempDir" rows. Failures are reported through `ui` by the context itself.
std::unique_ptr<TTabXForm> createHostContext(Interaction& ui, int userNumber, bool withConsoleFolders);

} // namespace corvelane
