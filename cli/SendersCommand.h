#pragma once

#include <QStringList>

#include <cstdio>

namespace corvelane {

class Interaction;
class TTabXForm;

// "senders check": the sender registry prepared for the depositor's mode as the acquisition
// prepares it; prints the mode's name. "senders code CODE NAME": codes one subject with the
// writing stage's memo lines. Returns the exit status.
int runSendersCommand(TTabXForm& context, Interaction& ui, const QStringList& arguments, std::FILE* out);

} // namespace corvelane
