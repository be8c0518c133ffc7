/*
 * Runs one hand-picked acquisition, from the request's file to an AcquisitionResult. run first
 * does the checks that need no clean-up. It then builds one AcquisitionCleanUp and lets walk chain
 * the preparation, FileAnalysis, the user's confirmation and the writing stage, each fed by the
 * previous one's output. Exceptions from walk are shown as errors and leave the run Refused. The
 * Stop reached becomes the result's outcome, and the messages recorded by m_ui are copied into the
 * result.
 */
#include "intake/HandPickedAcquisition.h"

#include "frame/DataModule.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "intake/AcquisitionCleanUp.h"
#include "intake/AcquisitionPreparation.h"
#include "intake/AnalysisFindings.h"
#include "intake/FileAnalysis.h"
#include "intake/InteractionPreLoadPresenter.h"
#include "intake/WritingStage.h"
#include "platform/db/Error.h"

#include <QFileInfo>

#include <stdexcept>

namespace corvelane {

namespace {

// A name of 50 characters passes without a question; one of 51 asks whether to go on with a
// truncated name.
constexpr int kLongestFileName = 50;

} // namespace

// m_plainPresenter is declared before m_presenter, so it already exists when the reference binds
// to it; it is created only when no presenter is given.
HandPickedAcquisition::HandPickedAcquisition(const AcquisitionRequest& request, PreLoadPresenter* presenter,
                                             ShipmentFileConverter* converter, SenderRegistry* senders,
                                             WritingStage* writing)
    : m_request(request), m_ui(*request.ui),
      m_plainPresenter(presenter ? nullptr : std::make_unique<InteractionPreLoadPresenter>(m_ui)),
      m_presenter(presenter ? *presenter : *m_plainPresenter), m_converter(converter), m_senders(senders),
      m_writing(writing) {}

HandPickedAcquisition::~HandPickedAcquisition() = default;

AcquisitionResult HandPickedAcquisition::run() {
    // Starts from an empty result, so nothing from an earlier call carries over.
    m_result = {};
    // Stays Refused when a file check fails, when the user declines the long name, or when walk
    // throws.
    Stop stop = Stop::Refused;
    // The file checks come before anything that would need cleaning up.
    if (m_request.file.trimmed().isEmpty()) {
        m_ui.warning(QStringLiteral("Selezionare un file"));
    } else if (!QFileInfo::exists(m_request.file)) {
        m_ui.warning(QStringLiteral("Il file impostato non esiste"));
    } else if (QFileInfo(m_request.file).fileName().size() <= kLongestFileName ||
               m_ui.ask(
                   QStringLiteral("Attenzione: il nome file è troppo lungo (max 50 car.).\rDurante la "
                                  "creazione dei contatti il nome verrà troncato.\rContinuare lo stesso?"),
                   MessageKind::Warning)) {
        // From here on one clean-up runs on every way out, errors included, once the error
        // is shown.
        AcquisitionCleanUp cleanUp(m_request.dispenser, m_ui);
        // Database errors are shown with their own text and other standard exceptions with what();
        // anything else propagates past this try.
        try {
            stop = walk(cleanUp);
        } catch (const fb::Error& e) {
            m_ui.error(e.text());
        } catch (const std::exception& e) {
            m_ui.error(QString::fromUtf8(e.what()));
        }
    }
    switch (stop) {
    case Stop::Acquired:
        m_result.outcome = AcquisitionResult::Outcome::Acquired;
        break;
    case Stop::Declined:
        m_result.outcome = AcquisitionResult::Outcome::Declined;
        break;
    case Stop::Refused:
        // An error shown anywhere in the run turns the refusal into Failed.
        m_result.outcome =
            m_ui.errorShown() ? AcquisitionResult::Outcome::Failed : AcquisitionResult::Outcome::Refused;
        break;
    }
    m_result.messages = m_ui.shown();
    return m_result;
}

// The file, its preparation, the analysis, the question, the writing: each stage's output is
// the next one's input; what is left to undo goes to `cleanUp`.
HandPickedAcquisition::Stop HandPickedAcquisition::walk(AcquisitionCleanUp& cleanUp) {
    // The shown file is kept in the result even when the preparation gives no file.
    AcquisitionPreparation::Outcome prepared =
        AcquisitionPreparation(m_request, m_ui, m_presenter, m_converter, m_senders).prepare(cleanUp);
    m_result.shownFile = prepared.shownFile;
    if (!prepared.file)
        return Stop::Refused;
    const PreparedFile& file = *prepared.file;

    // Begun through cleanUp so it is rolled back on every way out unless setAcquired is reached;
    // the writing stage goes on using it.
    fb::Transaction& transaction = cleanUp.beginTransaction(m_request.dataModule->context().IBDatabase1());
    FileAnalysis analysis(m_request, file, transaction, m_ui, m_senders);
    try {
        analysis.run();
    } catch (...) {
        // The console offers the File Number read for the quick transfer, whatever stopped.
        m_result.fileNumber = analysis.findings().fileNumber;
        // Rethrown so run shows the error while the clean-up still rolls back.
        throw;
    }
    const AnalysisFindings& findings = analysis.findings();
    m_result.fileNumber = findings.fileNumber;
    // The findings convert to false when a check blocked the acquisition.
    if (!findings) {
        m_ui.warning(QStringLiteral("Acquisizione non consentita"));
        return Stop::Refused;
    }
    m_ui.memo(QStringLiteral("Analisi file terminata"));
    const QString question =
        findings.barcodeMissing
            ? QStringLiteral(
                  "Attenzione\rSono stati rilevati dei dati mancanti:\r\r- Barcode [09]\r\rConfermare "
                  "comunque l'acquisizione?")
            : QStringLiteral("Acquisire il file?");
    // A No leaves the transaction to the clean-up's rollback.
    if (!m_ui.ask(question, MessageKind::Question))
        return Stop::Declined;
    if (!m_writing) {
        m_ui.memo(
            QStringLiteral("Scrittura delle spedizioni non disponibile in questa installazione: il file "
                           "non è stato acquisito"));
        return Stop::Refused;
    }
    const WritingOutcome written = m_writing->write({m_request, file, findings, transaction, m_ui});
    m_result.summary = written.summary;
    // The writing stage's report that the session was marked is passed on to the clean-up.
    if (written.sessionMarked)
        cleanUp.sessionMarked();
    if (!written)
        return Stop::Refused;
    // Only here does the clean-up learn that the file was acquired, so the transaction is not
    // rolled back.
    cleanUp.setAcquired();
    m_result.fileNumbersWritten << written.fileNumber;
    return Stop::Acquired;
}

} // namespace corvelane
