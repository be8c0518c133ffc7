#pragma once

#include <QString>

namespace corvelane::print {

// A path as a print job names it. Jobs and layouts are written on Windows installations too,
// where "\" separates folders ("...\Report\EticExpCorvelane.LBL"); elsewhere every "\" is
// read as a folder separator, since no file of ours carries one in its name.
QString localPrintPath(const QString& path);

} // namespace corvelane::print
