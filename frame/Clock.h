#pragma once

#include <QDateTime>

namespace corvelane {

// The time as the module sees it. Dates and times end up in file names, snapshot kinds and
// contact rows, so tests fix them through this seam.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }

    static const Clock& system();
};

} // namespace corvelane
