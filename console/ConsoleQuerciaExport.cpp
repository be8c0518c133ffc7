/*
 * Runs the console's Quercia export step in two calls: open() resets the result and checks the
 * Quercia folder, showing the warning when it is not ready, and finish() places the written file
 * in the console for acquisition.
 */
#include "console/ConsoleQuerciaExport.h"

#include "console/ImportConsole.h"
#include "frame/Interaction.h"

namespace corvelane {

bool ConsoleQuerciaExport::open() {
    using Outcome = ConsoleQuerciaExportResult::Outcome;
    m_result = {};
    const QuerciaFolder folder = QuerciaExport::folder(m_console.context());
    if (folder.state == QuerciaFolder::State::Ready)
        return true;
    m_result.outcome =
        folder.state == QuerciaFolder::State::NoSetting ? Outcome::NoFolder : Outcome::FolderMissing;
    m_result.message = folder.message;
    m_console.interaction().warning(folder.message);
    return false;
}

ConsoleQuerciaExportResult ConsoleQuerciaExport::finish(const QString& file) {
    m_result = {};
    // An empty file name keeps the Closed outcome that the reset above leaves in place.
    if (file.isEmpty())
        return m_result;
    m_console.placeChosenFile(file);
    m_result.file = file;
    m_result.outcome = ConsoleQuerciaExportResult::Outcome::Placed;
    return m_result;
}

} // namespace corvelane
