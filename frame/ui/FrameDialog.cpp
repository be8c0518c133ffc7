/*
 * Builds a raised panel frame, as a child of the given widget, holding a message label and a 0 to
 * 100 progress bar. The bar can be hidden from the start. setMessage and message read and write
 * the same label while it is shown.
 */
#include "frame/ui/FrameDialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace corvelane {

TFrameDialog::TFrameDialog(QWidget* panel, const QString& message, bool showProgress) : QFrame(panel) {
    setObjectName(QStringLiteral("FrameDialog"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    resize(400, 100);
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel(message, this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    layout->addWidget(m_label);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setVisible(showProgress);
    layout->addWidget(m_progress);
    // Centring uses both sizes at construction time only. For example, a 1000 by 600 panel puts
    // the frame at (300, 250). A null panel leaves the frame top-level at its default position.
    if (panel)
        move((panel->width() - width()) / 2, (panel->height() - height()) / 2);
    // Raised so the panel sits above the panel's other children.
    raise();
}

void TFrameDialog::setMessage(const QString& message) { m_label->setText(message); }

QString TFrameDialog::message() const { return m_label->text(); }

} // namespace corvelane
