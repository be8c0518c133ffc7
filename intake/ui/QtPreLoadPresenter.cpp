/*
 * Runs the pre-load in its window, shows it modally and maps the window's answer to a Result; only
 * a pre-load that can be acquired and was accepted carries the integrated file.
 */
#include "intake/ui/QtPreLoadPresenter.h"

#include "intake/ui/PreLoadCorveLaneForm.h"

namespace corvelane {

PreLoadPresenter::Result QtPreLoadPresenter::present(TDataModuleCorvelane& dataModule,
                                                     fb::Attachment& dispenser, const PreLoadInput& input) {
    TPreLoadCorveLaneForm form(dataModule, dispenser, m_parent);
    Result result;
    const bool canAcquire = form.PreLoadFile(input);
    result.session = form.preLoad().session();
    const int answer = form.showOutcome(canAcquire);
    // canAcquire is checked first, so a failed pre-load is reported as Failed whatever the window
    // returned.
    if (!canAcquire) {
        result.outcome = Result::Outcome::Failed;
    } else if (answer == QDialog::Accepted) {
        result.outcome = Result::Outcome::Accepted;
        result.integratedFile = form.preLoad().integratedFile();
    } else {
        result.outcome = Result::Outcome::Declined;
    }
    return result;
}

} // namespace corvelane
