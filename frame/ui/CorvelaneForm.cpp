/*
 * Provides the shared base of the module's screens. The constructor sets the icon and caption from
 * the host context reached through the data module. adopt takes over the objects an entry point
 * created. closeEvent runs the screen's beforeClose hook, then may release that opening and delete
 * the widget. Opening is move-only, and its destructor fixes the release order.
 */
#include "frame/ui/CorvelaneForm.h"

#include "frame/DataModule.h"
#include "frame/TabX.h"
#include "frame/ui/QtInteraction.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>

namespace corvelane {

Opening::Opening() = default;
Opening::Opening(Opening&&) noexcept = default;
Opening& Opening::operator=(Opening&&) noexcept = default;

// Objects are released in dependency order: the data module first, then the context it uses, then
// the interaction the context uses.
Opening::~Opening() {
    // The data module before the host context it refers to.
    dataModule.reset();
    context.reset();
    contextInteraction.reset();
}

CorvelaneForm::CorvelaneForm(TDataModuleCorvelane& dataModule, const QString& title, QWidget* parent)
    : QWidget(parent), m_dataModule(&dataModule) {
    // The folder is concatenated with no separator added, so it must already end with one. A
    // missing icon file simply leaves the default icon.
    const QString icon = context().installationFolder() + QStringLiteral("Grafica/Corvelane.ICO");
    if (QFileInfo::exists(icon))
        setWindowIcon(QIcon(icon));
    setWindowTitle(captionFor(title));
}

CorvelaneForm::~CorvelaneForm() = default;

TTabXForm& CorvelaneForm::context() const { return m_dataModule->context(); }

void CorvelaneForm::adopt(Opening opening) {
    // A moved-in empty Opening is accepted; only a present interaction is reparented, so its
    // dialogs open over this form.
    m_opening = std::move(opening);
    if (m_opening.contextInteraction)
        m_opening.contextInteraction->setParent(this);
}

QString CorvelaneForm::captionFor(const QString& title) const {
    return QStringLiteral("%1 - Utente: %2 - Ditta: %3").arg(title, context().GetNomeUser(), context().GetNomeDitta());
}

void CorvelaneForm::closeEvent(QCloseEvent* event) {
    beforeClose();
    // Freeing happens only for host-opened screens or subclasses that opt in; any other screen
    // just hides and keeps its opening.
    if (m_openByHost || alwaysFreesOnClose()) {
        // Assigning an empty Opening destroys the adopted one. Deleting on close then removes the
        // widget itself once the event is accepted.
        m_opening = Opening();
        setAttribute(Qt::WA_DeleteOnClose);
    }
    event->accept();
}

} // namespace corvelane
