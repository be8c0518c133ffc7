#pragma once

#include <QColor>

namespace corvelane {

namespace fb {
class Attachment;
}

// A colour as the layout tables store it: 0x00BBGGRR.
QColor storedColourToQColor(int stored);
int qColorToStoredColour(const QColor& colour);

// A user's grid settings (SETGRID of the main archive). 0, or no row, means the default.
struct GridSettings {
    QColor selectedRow;              // invalid: the grid's own selection colour
    QColor indexedTitle{Qt::yellow}; // titles of the columns a search can use an index on
    QColor sortColumn{Qt::red};      // title of the columns the rows are sorted by
    bool searchAlways = false;       // F5 searches on any field, indexed or not

    static GridSettings read(fb::Attachment& archive, int user, int project);
};

} // namespace corvelane
