#pragma once

#include <QtGlobal>

class QWidget;

namespace corvelane {

enum class Screen { ImportFile, Impo, ExportOrbitransit, ElabConversione };

// What every exported function does: sets the module's formats, builds a host context for
// the user, connects the user's main archive, creates the data module and the screen,
// registers the screen's window under the opening identifier, and shows it non-modally.
// Returns the screen (owned by itself: it frees its opening and itself when closed).
QWidget* openScreen(Screen screen, qint32 userNumber, qint32 openingId);

} // namespace corvelane
