// The four functions the host application calls. Each opens one screen for a user and an
// opening identifier and returns 0 at once; the screen lives on in the host's event loop.
// No exception crosses into the host: an error is shown to the user and 0 returned.

#include "app/EntryPoints.h"

#include <cstdint>

#if defined(_WIN32)
#define CORVELANE_EXPORT extern "C" __declspec(dllexport)
#define CORVELANE_CALL __stdcall
#else
#define CORVELANE_EXPORT extern "C" __attribute__((visibility("default")))
#define CORVELANE_CALL
#endif

using corvelane::Screen;

CORVELANE_EXPORT std::int32_t CORVELANE_CALL ShowImportFileFormX(std::int32_t userNumber,
                                                                 std::int32_t openingId) {
    return corvelane::enterScreen(Screen::ImportFile, userNumber, openingId);
}

CORVELANE_EXPORT std::int32_t CORVELANE_CALL ShowImpoFormX(std::int32_t userNumber, std::int32_t openingId) {
    return corvelane::enterScreen(Screen::Impo, userNumber, openingId);
}

CORVELANE_EXPORT std::int32_t CORVELANE_CALL ShowExportOrbitransitFormX(std::int32_t userNumber,
                                                                        std::int32_t openingId) {
    return corvelane::enterScreen(Screen::ExportOrbitransit, userNumber, openingId);
}

CORVELANE_EXPORT std::int32_t CORVELANE_CALL ShowElabConversioneFormX(std::int32_t userNumber,
                                                                      std::int32_t openingId) {
    return corvelane::enterScreen(Screen::ElabConversione, userNumber, openingId);
}
