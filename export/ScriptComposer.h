#pragma once

#include "export/ScriptLayout.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace corvelane {

// What "Ok" of the guided editor makes of a layout.
// - Done: `script` is the text of the ";"-separated conversion script.
// - Refused: `message` is the warning to show and `row` the index of the layout row it is
//   about (-1 when the layout has no rows); nothing is to be written.
struct ScriptComposition {
    enum class Result { Done, Refused };

    Result result = Result::Done;
    QString message;
    int row = -1;
    QString script;

    bool done() const { return result == Result::Done; }
    // The script as its file holds it (Windows-1252).
    QByteArray bytes() const;
};

// Composes the script of a layout: "[CSV]", then one line per layout row,
//   N;Destinazione;source;Tipo;
// with CR LF between lines and none after the last. The source is the constant in single quotes
// when there is one; otherwise the number of the origin column ("0" for "No origine" or a column
// the origin does not have), then "[NOBLANKINI]", then "(start,length)" when both are set, and
// after a range "PPI" before "UPI" for the word rules that are set.
//
// Every script composed is one the conversion engine reads as the layout says, so a layout row
// that it could not read that way is refused with its warning: a ";" in a name or a constant
// (it would split the line), a "+" or "'" in a constant (a concatenation, a dropped quote),
// the tag "[NOBLANKINI]" or a line break in either, a constant character that the script's code
// page lacks, and a constant that a numeric or date column would not accept.
class ScriptComposer {
public:
    static ScriptComposition compose(const std::vector<TracciatoRow>& rows,
                                     const std::vector<OrigineRow>& origin);
};

} // namespace corvelane
