/*
 * Converts colours between QColor and the 0x00BBGGRR integers the layout tables store, and reads
 * one user's SETGRID row for a project into GridSettings. Every default stays in place when the
 * row is missing or a colour is stored as 0.
 */
#include "settings/GridSettings.h"

#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace corvelane {

// Red sits in the low byte: 0x0000FF00 gives QColor(0, 255, 0), and 0x00FF0000 gives pure blue.
QColor storedColourToQColor(int stored) {
    return QColor(stored & 0xFF, (stored >> 8) & 0xFF, (stored >> 16) & 0xFF);
}

// An invalid colour is stored as 0, which reads back as "use the grid's own colour".
int qColorToStoredColour(const QColor& colour) {
    return colour.isValid() ? colour.red() | (colour.green() << 8) | (colour.blue() << 16) : 0;
}

GridSettings GridSettings::read(fb::Attachment& archive, int user, int project) {
    GridSettings settings;
    fb::Transaction transaction(
        archive, fb::TransactionOptions{fb::TransactionOptions::Isolation::Concurrency, false, true});
    fb::Statement query(transaction, "SELECT COLORERECORDSELEZ, COLORECAMPIINDIC, COLORECAMPOORD, "
                                     "ABILITARICF5SEMPRE FROM SETGRID WHERE CODICEUTENTE = :UTENTE "
                                     "AND CODICEPROGETTO = :PROGETTO");
    query.set("UTENTE", user).set("PROGETTO", project);
    query.execute();
    if (!query.fetch())
        return settings;
    // A zero colour keeps the struct's default, so selectedRow stays invalid and the two title
    // colours stay yellow and red.
    if (const auto c = query.integer("COLORERECORDSELEZ"))
        settings.selectedRow = storedColourToQColor(int(c));
    if (const auto c = query.integer("COLORECAMPIINDIC"))
        settings.indexedTitle = storedColourToQColor(int(c));
    if (const auto c = query.integer("COLORECAMPOORD"))
        settings.sortColumn = storedColourToQColor(int(c));
    // Only the value 1 enables searching on any field; any other value leaves it off.
    settings.searchAlways = query.integer("ABILITARICF5SEMPRE") == 1;
    return settings;
}

} // namespace corvelane
