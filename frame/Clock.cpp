/*
 * One shared Clock reading the system time, built on first use.
 */
#include "frame/Clock.h"

namespace corvelane {

const Clock& Clock::system() {
    static const Clock clock;
    return clock;
}

} // namespace corvelane
