// The four functions the host application calls. Each opens one screen for a user and an
// opening identifier and returns 0 at once; the screen lives on in the host's event loop.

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

CORVELANE_EXPORT std::int32_t CORVELANE_CALL ShowImportFileFormX(std::int32_t userNumber, std::int32_t openingId) {
    corvelane::openScreen(Screen::ImportFile, userNumber, openingId);
    return 0;
}

CORVELANE_EXPORT std::int32_t CORVELANE_CALL ShowImpoFormX(std::int32_t userNumber, std::int32_t openingId) {
    corvelane::openScreen(Screen::Impo, userNumber, openingId);
    return 0;
}

CORVELANE_EXPORT std::int32_t CORVELANE_CALL ShowExportOrbitransitFormX(std::int32_t userNumber,
                                                                        std::int32_t openingId) {
    corvelane::openScreen(Screen::ExportOrbitransit, userNumber, openingId);
    return 0;
}

CORVELANE_EXPORT std::int32_t CORVELANE_CALL ShowElabConversioneFormX(std::int32_t userNumber,
                                                                      std::int32_t openingId) {
    corvelane::openScreen(Screen::ElabConversione, userNumber, openingId);
    return 0;
}
