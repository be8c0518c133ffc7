#pragma once

#include <QString>

#include <optional>

namespace corvelane {

namespace fb {
class Attachment;
}

// The history of barcode assignments (LOG_GEN_BARCODE of the main archive), from which the
// carton export takes its range.
class BarcodeLog {
public:
    struct Range {
        QString first; // BARCODE_INIZIO
        QString last;  // BARCODE_FINE
    };

    // The range of the newest assignment; none when the history is empty. Database errors
    // propagate.
    static std::optional<Range> newest(fb::Attachment& archive);
    // The range of the assignment with this ID; none when there is no such row.
    static std::optional<Range> byId(fb::Attachment& archive, qint64 id);

    static constexpr const char* kTable = "LOG_GEN_BARCODE";
};

} // namespace corvelane
