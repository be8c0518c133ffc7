#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace corvelane {

class Interaction;
class TDataModuleCorvelane;
class TTabXForm;
namespace fb {
class Transaction;
}

// "Opzioni" of the Quercia export: which export identifiers the preview lists.
enum class QuerciaView {
    NotProcessed = 0, // "Mostra solo file non elaborati": COALESCE(STATUS_ELAB,0)=0
    All = 1,          // "Mostra tutti i file"
    Processed = 2,    // "Mostra solo file elaborati": STATUS_ELAB=1
};

// One row of the preview: an export identifier with its date and depositor, as texts.
struct QuerciaPreviewRow {
    std::optional<QString> identifier; // none when the shipping data carries none
    QString date;
    QString subject;
};

// Whether DirFileQuercia can take a file.
struct QuerciaFolder {
    enum class State {
        Ready,
        NoSetting, // "Manca l'impostazione della directory file Quercia"
        Missing,   // "La directory file Quercia "{folder}" non è stata trovata"
    };
    State state = State::NoSetting;
    QString folder;
    QString message;
};

// "Esporta": the file of one export identifier.
struct QuerciaExportResult {
    enum class Outcome {
        Written,      // the file is complete and the identifier marked processed
        Refused,      // no row, or a row without identifier: warning shown
        Declined,     // the question answered No: nothing written
        Failed,       // the file or the detail query failed: an earlier file and the status stay
        StatusFailed, // the file is written, the status could not be set: "comunque esportato"
    };
    Outcome outcome = Outcome::Failed;
    QString path;
    qint64 lines = 0; // detail lines under the header
    QString message;

    bool fileWritten() const { return outcome == Outcome::Written || outcome == Outcome::StatusFailed; }
};

// The Quercia export without its screen (the screen is TAcqDaQuerciaEstForm): the management
// software's delivery notes of the main archive, grouped under an export identifier in
// DATI_SPEDIZ, become one semicolon-separated file per identifier in DirFileQuercia, which
// the acquisition then takes through the installation's conversion script.
//
//     QuerciaExport quercia(dataModule, ui);
//     quercia.refresh(QuerciaView::NotProcessed);  // rows()
//     QuerciaExportResult r = quercia.esporta(row); // r.path
//
// The file: the header line, then one line per size of one item of one delivery note, in
// the 46 columns of the header; Windows-1252, CR LF, ";" separated and never quoted. Every
// value is in the module's text form with its line breaks made blanks and each ";" made ",".
// Lines without article or size are left out of the file but count in the note's total
// ("TOT QTY SHIPMENT"). The file is written under a temporary name and renamed when complete,
// so that a failure leaves an earlier export of the same identifier as it was.
//
// The preview has a read transaction of its own, restarted at each refresh and left open by
// "Esporta". The detail query and the status update share one transaction: the identifier is
// marked processed only for what the file holds. The identifier is always a bound parameter.
class QuerciaExport {
public:
    QuerciaExport(TDataModuleCorvelane& dataModule, Interaction& ui);
    ~QuerciaExport();
    QuerciaExport(const QuerciaExport&) = delete;
    QuerciaExport& operator=(const QuerciaExport&) = delete;

    // DirFileQuercia and whether it exists; nothing is shown.
    static QuerciaFolder folder(TTabXForm& context);

    // The file header, exactly as the depot's layout names its columns.
    static const QStringList& header();
    // The file of an identifier in `folder`: \ / : * ? " < > | made "_", ".csv".
    static QString filePath(const QString& folder, const QString& identifier);

    // The preview for `view`, on a new read transaction. Database errors are raised.
    void refresh(QuerciaView view);
    const std::vector<QuerciaPreviewRow>& rows() const { return m_rows; }
    // The first preview row of this identifier, -1 when there is none.
    int rowOf(const QString& identifier) const;

    // "Esporta" for preview row `row` (-1: no row selected). Asks before writing.
    QuerciaExportResult esporta(int row);

private:
    TDataModuleCorvelane& m_dataModule;
    Interaction& m_ui;
    std::unique_ptr<fb::Transaction> m_preview;
    std::vector<QuerciaPreviewRow> m_rows;
};

} // namespace corvelane
