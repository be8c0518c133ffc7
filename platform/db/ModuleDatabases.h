#pragma once

#include "platform/db/Attachment.h"

namespace corvelane::fb {

// How the module creates its databases. Existing databases keep the page size they were made
// with; gbak moves one to another (see the README).
//
// 16 KB pages: a shipment file's rows fill a quarter of the pages they fill at 4 KB, and with
// forced writes each page written is a synchronous write; the engine's page cache (its
// default number of buffers) grows with the page, by some 25 MB. Measured on a 5,000-line
// file: 0.63 times the wall time and 0.80 times the processor time of 4 KB pages; 8 KB pages
// fall between.
inline CreateOptions moduleCreateOptions() {
    CreateOptions options;
    options.pageSize = 16384;
    return options;
}

} // namespace corvelane::fb
