#pragma once

#include "intake/Post2020Figures.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvelane {

// A sender the registry does not know yet (sender mode 4), coded after the commit.
struct SenderToCode {
    QString code; // SENDER_CODE [106]
    QString name; // SENDER [50] of the first line with that code
};

// What the analysis of a prepared file found and decided.
struct AnalysisFindings {
    bool acquirable = false; // no check forbade the acquisition

    QString fileNumber;                      // File Number [01], first 20 characters
    bool barcodeMissing = false;             // some line had no Barcode [09]
    std::optional<Post2020Figures> post2020; // post-2020 depositors only
    // Sender mode 4: the sender codes the registry does not know yet, in the order found.
    std::vector<SenderToCode> sendersToCode;

    explicit operator bool() const { return acquirable; }
};

} // namespace corvelane
