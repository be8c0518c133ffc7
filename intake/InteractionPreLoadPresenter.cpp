/*
 * Shows the pre-load's outcome through an Interaction. present runs PreLoadCorveLane with an
 * OutcomeMemo that gathers its memo lines and passes every other call through. It then shows those
 * lines in one review titled with the user and the company. When the pre-load refuses, the review
 * only informs. Otherwise it asks, and only a Yes followed by a successful write of the integrated
 * file gives Accepted.
 */
#include "intake/InteractionPreLoadPresenter.h"

#include "frame/DataModule.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"

namespace corvelane {

namespace {

// The pre-load window's memo: the lines are gathered for the review, everything else goes
// to the user as it comes.
class OutcomeMemo : public Interaction {
public:
    explicit OutcomeMemo(Interaction& ui) : m_ui(ui) {}

    QStringList lines;

    void message(MessageKind kind, const QString& text) override { m_ui.message(kind, text); }
    bool ask(const QString& question, MessageKind kind) override { return m_ui.ask(question, kind); }
    std::optional<QString> chooseFile(const FileRequest& request) override {
        return m_ui.chooseFile(request);
    }
    bool review(const QString& title, const QStringList& reviewLines, bool askYesNo) override {
        return m_ui.review(title, reviewLines, askYesNo);
    }
    std::optional<QStringList> askFields(const QString& title, const QString& text,
                                         const QStringList& labels) override {
        return m_ui.askFields(title, text, labels);
    }
    // The lines stay here instead of reaching the real memo, so the review shows them all at once;
    // clearMemo drops them.
    void memo(const QString& line) override { lines << line; }
    void clearMemo() override { lines.clear(); }
    void progress(int percent) override { m_ui.progress(percent); }

private:
    Interaction& m_ui;
};

} // namespace

QString InteractionPreLoadPresenter::title(TDataModuleCorvelane& dataModule) {
    TTabXForm& context = dataModule.context();
    return QStringLiteral("Pre-Load CorveLane - Utente: %1 - Ditta: %2")
        .arg(context.GetNomeUser(), context.GetNomeDitta());
}

PreLoadPresenter::Result InteractionPreLoadPresenter::present(TDataModuleCorvelane& dataModule,
                                                              fb::Attachment& dispenser,
                                                              const PreLoadInput& input) {
    TTabXForm& context = dataModule.context();
    OutcomeMemo outcome(m_ui);
    PreLoadCorveLane preLoad(context.IBDatabase1(), dispenser, context.GetNumUser(), dataModule.clock(),
                             outcome);
    Result result;
    const bool canAcquire = preLoad.PreLoadFile(input);
    // The session is returned whatever the outcome.
    result.session = preLoad.session();
    if (!canAcquire) {
        // The review asks no question here; its answer is ignored and the outcome is Failed.
        m_ui.review(title(dataModule), outcome.lines, false);
        result.outcome = Result::Outcome::Failed;
        return result;
    }
    // writeIntegratedFile runs only after a Yes; a failed write is reported as Declined, the same
    // as a No.
    if (m_ui.review(title(dataModule), outcome.lines, true) && preLoad.writeIntegratedFile()) {
        result.outcome = Result::Outcome::Accepted;
        result.integratedFile = preLoad.integratedFile();
    } else {
        result.outcome = Result::Outcome::Declined;
    }
    return result;
}

} // namespace corvelane
