#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvelane {

class Interaction;
class TTabXForm;
namespace fb {
class Attachment;
}

// The archives of other products that the settings form reads from: the Depotrix archive for
// the depositor chooser, the ZelkoDesk archive for the lookups. They are opened through the
// archive connector and never created when missing.
class ForeignArchives {
public:
    ForeignArchives(TTabXForm& context, Interaction& ui) : m_context(context), m_ui(ui) {}

    // Connects `database` to an existing archive; false when it cannot be opened.
    bool open(fb::Attachment& database, const QString& path);

    // "Selezione depositante": the CODICE of every CLIENTIDEP row of the Depotrix archive,
    // ordered; nothing (after the warning or error shown) when the archive is not set, does
    // not exist or cannot be read.
    std::optional<QStringList> depositors(const QString& archivePath);

    // Whether the ZelkoDesk archive is set and exists; the warning when not.
    bool zelkoDeskUsable(const QString& archivePath);

private:
    TTabXForm& m_context;
    Interaction& m_ui;
};

} // namespace corvelane
