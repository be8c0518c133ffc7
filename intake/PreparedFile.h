#pragma once

#include "intake/DepositorSettings.h"

#include <QString>

#include <memory>

namespace corvelane {

class PostcodeTable;
class SenderRegistry;
namespace fb {
class Attachment;
} // namespace fb

// What the preparation of an acquisition gives the analysis and the writing stage: the
// integrated file the pre-load wrote, the identifiers' session, the depositor's settings,
// the databases opened for the run and the settings read once for it.
struct PreparedFile {
    PreparedFile();
    ~PreparedFile();
    PreparedFile(PreparedFile&&) noexcept;
    PreparedFile& operator=(PreparedFile&&) noexcept;

    QString chosenFile;         // as the user picked it: contacts are titled after it
    QString integratedFile;     // the file the analysis and the writing stage read
    bool skipFirstLine = false; // the integrated file has no heading line: false
    qint64 session = 0;         // the pre-load session whose identifiers the file carries

    DepositorSettings depositor;
    QString contactLine;               // LineaContCorveLane
    QString contactClassification;     // ClassContCorveLane
    bool importChecksDisabled = false; // DisabilitaControlliImport = "1"
    bool extraRefOrdChecks = false;    // ControlliDestSuExtraRefOrd = "1"

    // The host warehouse database (ArchivioLog), when it could be opened.
    std::unique_ptr<fb::Attachment> warehouse;
    // CAP_PROVINCE of the dispenser archive.
    std::unique_ptr<PostcodeTable> postcodes;
    // The sender registry, prepared for the depositor in sender mode 1, 3 or 4; null otherwise.
    SenderRegistry* senderRegistry = nullptr;
};

} // namespace corvelane
