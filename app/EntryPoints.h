#pragma once

#include <QtGlobal>

#include <cstdint>
#include <functional>

class QWidget;

namespace corvelane {

class CorvelaneForm;
class Interaction;
class TDataModuleCorvelane;

enum class Screen { ImportFile, Impo, ExportOrbitransit, ElabConversione };

// Builds the screen of an opening on its data module; may raise.
using ScreenFactory = std::function<CorvelaneForm*(Screen screen, TDataModuleCorvelane& dataModule)>;

// The module's own screens, wired to the real subsystems.
CorvelaneForm* createScreen(Screen screen, TDataModuleCorvelane& dataModule);

// What every exported function does: sets the module's formats, builds a host context for
// the user, connects the user's main archive, creates the data module and the screen,
// registers the screen's window under the opening identifier, and shows it non-modally.
// Returns the screen (owned by itself: it frees its opening and itself when closed). Raises
// when any step fails; nothing of the opening is left behind then.
QWidget* openScreen(Screen screen, qint32 userNumber, qint32 openingId,
                    const ScreenFactory& factory = createScreen);

// The exported functions' body: opens the screen and returns 0 to the host whatever
// happens. An error on the way is shown through `ui` and goes no further.
std::int32_t enterScreen(Screen screen, qint32 userNumber, qint32 openingId, Interaction& ui,
                         const ScreenFactory& factory = createScreen);
// The same, showing an error in a message box.
std::int32_t enterScreen(Screen screen, qint32 userNumber, qint32 openingId) noexcept;

} // namespace corvelane
