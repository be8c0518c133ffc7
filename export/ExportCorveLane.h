#pragma once

#include "frame/Clock.h"
#include "platform/print/PrintServer.h"

#include <QString>
#include <QStringList>

namespace corvelane {

class Interaction;
class TTabXForm;

// What "Genera Export" is asked to do: the dialog's controls, or the command line's flags.
struct ExportCorveLaneRequest {
    // RadioTipoFile.
    enum class FileType { Csv = 0, Excel = 1 };
    // RadioTipoExport: "Solo CSV", "Solo PDF etic.", "CSV e PDF".
    enum class Kind { Text = 0, Labels = 1, TextAndLabels = 2 };

    QString directory;   // EditDirDest
    QString barcodeFrom; // EditBarcodeInizio
    QString barcodeTo;   // EditBarcodeFine
    QString name;        // EditNomeFile
    FileType fileType = FileType::Csv;
    Kind kind = Kind::TextAndLabels;
    bool splitText = true;   // CheckSplitCSV
    bool splitLabels = true; // CheckSplitPDF
    bool editLayout = false; // CheckEditaReport

    bool wantsText() const { return kind != Kind::Labels; }
    bool wantsLabels() const { return kind != Kind::Text; }
};

// How an export ended, with what it counted and wrote.
struct ExportCorveLaneResult {
    enum class Outcome {
        Done,     // "Export generato"
        Refused,  // a check of the request or of the range failed: nothing was written
        Declined, // the user answered No to the question
        Failed,   // a database, file, label or conversion error (shown): files already complete stay
    };
    Outcome outcome = Outcome::Refused;
    qint64 counted = 0;  // cartons in the range
    qint64 exported = 0; // cartons written (those with a shipment)
    int labels = 0;      // labels printed
    // Every file the export left, under its final name, in the order it was completed:
    // the text files (CSV, converted or Excel), then the label PDFs.
    QStringList files;
    QStringList messages; // the messages shown, in order

    bool done() const { return outcome == Outcome::Done; }
};

// The carton export: the cartons of a barcode range joined with their shipments, written as
// ";"-separated text files (optionally split by Extra Ref. Ord., rewritten by the conversion
// script of CorvelaneConfConvExpCSV and turned into Excel workbooks) and printed as labels
// into PDFs through the print-job facade. It reaches the user only through its Interaction:
// the warnings of the checks, the question, the progress of the rows, the errors and the
// closing "Export generato".
//
// Text files: a heading of 84 labels, then one line per carton ordered by Extra Ref. Ord. and
// barcode; values in their text form (ValueText), ";" between them and none at the end of the
// line, lines ended by CR LF, Windows-1252, no quoting. A file is written under a temporary
// name and appears complete or not at all.
//
// Names: the base name and each split key keep only the letters a-z and A-Z, the digits, "-",
// "_" and the space, so a name can never leave the destination folder. Two keys that clean to
// the same text write the same file (the later rows win) and it is converted once.
class TExportCorveLane {
public:
    TExportCorveLane(TTabXForm& context, Interaction& ui, const Clock& clock = Clock::system());

    ExportCorveLaneResult run(const ExportCorveLaneRequest& request);

    // How the print server opens the layout when the request asks to edit it; the desktop's
    // way unless set.
    void setDocumentOpener(print::PrintServer::DocumentOpener opener) { m_opener = std::move(opener); }

    // The base name or a split key as it appears in file names.
    static QString cleanName(const QString& text);
    // The 84 labels of the heading line, in order.
    static const QStringList& headerLabels();
    // The cartons of the range (bound as :INIZIO and :FINE) joined with their shipments, the
    // 84 columns of the text file in order, ordered by Extra Ref. Ord. and barcode: the plain
    // SELECT, and the statement the export runs, which gives the same rows faster.
    static QString joinSql();
    static QString selectSql();

    static constexpr int kMaxNameLength = 64;
    // The label layout below BinDir.
    static QString layoutPath(const QString& binDir);

private:
    class Writer;

    TTabXForm& m_context;
    Interaction& m_ui;
    const Clock& m_clock;
    print::PrintServer::DocumentOpener m_opener;
};

} // namespace corvelane
