#pragma once

#include <string>

namespace corvelane::fb::detail {

// Embedded, Firebird's default mode keeps a database to the first process that opens it: the
// host program with the console open would lock the command line out of the same archive
// ("Database already opened with engine instance, incompatible with current"). In its shared
// mode (SuperClassic) the embedded engines of several processes work on the same files
// together, coordinated by the engine's lock manager.
//
// The mode is a setting of the engine's configuration file, read once when the client library
// starts. This prepares, in the user's cache folder, a copy of the engine's root folder whose
// configuration includes the system's own and only adds the shared mode, and points FIREBIRD
// at it; an environment that sets FIREBIRD itself keeps its own configuration. Returns the
// root in use, empty when the engine keeps its defaults (no engine root found).
std::string prepareSharedEngine();

} // namespace corvelane::fb::detail
