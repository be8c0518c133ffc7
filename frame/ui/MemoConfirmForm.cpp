/*
 * Builds an 800 by 600 dialog around a read-only plain-text memo. Below it is either a Yes and No
 * pair or a single close button, chosen when the dialog is built. setLines replaces the memo
 * content, so the caller fills the lines before calling exec.
 */
#include "frame/ui/MemoConfirmForm.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvelane {

TMemoConfirmForm::TMemoConfirmForm(QWidget* parent, bool askYesNo) : QDialog(parent) {
    setObjectName(QStringLiteral("MemoConfirmForm"));
    setWindowTitle(QStringLiteral("Conferma"));
    resize(800, 600);
    auto* layout = new QVBoxLayout(this);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo"));
    m_memo->setReadOnly(true);
    layout->addWidget(m_memo);
    auto* buttons = new QDialogButtonBox(this);
    // In Yes/No mode, Yes accepts and No rejects. In close-only mode the button rejects, so exec
    // never returns Accepted.
    if (askYesNo) {
        QPushButton* yes = buttons->addButton(QStringLiteral("&Si"), QDialogButtonBox::YesRole);
        yes->setObjectName(QStringLiteral("ButtonSi"));
        QPushButton* no = buttons->addButton(QStringLiteral("&No"), QDialogButtonBox::NoRole);
        no->setObjectName(QStringLiteral("ButtonNo"));
        connect(yes, &QPushButton::clicked, this, &QDialog::accept);
        connect(no, &QPushButton::clicked, this, &QDialog::reject);
    } else {
        QPushButton* close = buttons->addButton(QStringLiteral("Chiudi"), QDialogButtonBox::RejectRole);
        close->setObjectName(QStringLiteral("ButtonChiudi"));
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
    }
    layout->addWidget(buttons);
}

// The lines are joined with newlines and replace any earlier content; an empty list clears the
// memo.
void TMemoConfirmForm::setLines(const QStringList& lines) { m_memo->setPlainText(lines.join(QLatin1Char('\n'))); }

} // namespace corvelane
