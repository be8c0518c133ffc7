#pragma once

#include <QStringList>

#include <cstdio>

namespace corvelane {

class Interaction;
class TTabXForm;

// "settings list | get KEY | set KEY VALUE": the settings form's keys from the command line,
// checked by their kind and saved the way the form saves them. Values given as "-", the
// password the guarded option asks for, are read from `in`, never from the arguments.
// Returns the exit status: 0 done, 1 refused, 2 error.
int runSettingsCommand(TTabXForm& context, Interaction& ui, const QStringList& arguments, std::FILE* in,
                       std::FILE* out);

} // namespace corvelane
