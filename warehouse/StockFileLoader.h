#pragma once

#include "frame/Interaction.h"

#include <QString>

#include <optional>

namespace corvelane {

class TTabXForm;

// What "Acquisisci" of the section "Magazzino" is given.
struct StockFileLoadRequest {
    QString path; // the section's file field
};

// How a load of a warehouse file ended.
struct StockFileLoadResult {
    enum class Outcome {
        Loaded,   // the file was read to its end and the rows committed (failed rows included)
        Refused,  // no file, a missing file or one without data: a warning, nothing written
        Declined, // the user answered No
        Failed,   // the file or the archive could not be read or written: nothing kept
    };
    Outcome outcome = Outcome::Refused;
    qint64 lines = 0;   // lines read, empty ones included
    qint64 created = 0; // rows inserted
    qint64 failed = 0;  // rows the archive refused
    qint64 skipped = 0; // lines without a parcel label
    QString message;    // the text shown last
};

// Loads a warehouse file into the stock table CORVELANE_MAGAZZINO of the main archive: one row
// per line with a parcel label, each field read by its kind (see StockFile). A value that does
// not fit is cut or replaced, and the memo says so; a row the archive refuses is reported and
// left out. The rows are written in the host context's shared transaction and committed once
// at the end, so an interrupted run keeps nothing.
class StockFileLoader {
public:
    StockFileLoader(TTabXForm& context, Interaction& ui);

    // "File": the open dialog, starting in the folder of the current file when it exists.
    static FileRequest fileRequest(const QString& currentPath);
    std::optional<QString> chooseFile(const QString& currentPath);

    StockFileLoadResult run(const StockFileLoadRequest& request);

private:
    StockFileLoadResult finish(StockFileLoadResult result, StockFileLoadResult::Outcome outcome,
                               MessageKind kind, const QString& message);

    TTabXForm& m_context;
    Interaction& m_ui;
};

} // namespace corvelane
