/*
 * Modal dialog that shows the pre-load's messages in a read-only memo, with a progress bar that
 * starts hidden. When acquiring is possible it offers Si and No; otherwise it shows only Chiudi.
 * PreLoadFile clears the memo and runs the check through PreLoadCorveLane, which reports through a
 * QtInteraction bound to the memo and bar, and then sets the buttons. showOutcome reopens the
 * dialog modally with a given outcome.
 */
#include "intake/ui/PreLoadCorveLaneForm.h"

#include "frame/DataModule.h"
#include "frame/TabX.h"
#include "frame/ui/QtInteraction.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvelane {

TPreLoadCorveLaneForm::TPreLoadCorveLaneForm(TDataModuleCorvelane& dataModule, fb::Attachment& dispenser,
                                             QWidget* parent)
    : QDialog(parent) {
    TTabXForm& context = dataModule.context();
    setObjectName(QStringLiteral("PreLoadCorveLaneForm"));
    setWindowTitle(QStringLiteral("Pre-Load CorveLane - Utente: %1 - Ditta: %2")
                       .arg(context.GetNomeUser(), context.GetNomeDitta()));
    // The folder and the file name are joined with no separator added between them.
    const QString icon = context.installationFolder() + QStringLiteral("Grafica/Corvelane.ICO");
    if (QFileInfo::exists(icon))
        setWindowIcon(QIcon(icon));
    setModal(true);
    resize(800, 500);

    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel(QStringLiteral("Esito:"), this);
    m_label->setObjectName(QStringLiteral("LabelEsito"));
    layout->addWidget(m_label);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("MemoEsito"));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    layout->addWidget(m_memo, 1);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setRange(0, 100);
    m_progress->hide();
    layout->addWidget(m_progress);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_yes = new QPushButton(QStringLiteral("&Si"), this);
    m_yes->setObjectName(QStringLiteral("ButtonSi"));
    m_no = new QPushButton(QStringLiteral("&No"), this);
    m_no->setObjectName(QStringLiteral("ButtonNo"));
    m_close = new QPushButton(QStringLiteral("Chiudi"), this);
    m_close->setObjectName(QStringLiteral("ButtonChiudi"));
    // With auto-default off on all three, pressing Enter does not pick a button for the user.
    for (QPushButton* button : {m_yes, m_no, m_close}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(m_yes, &QPushButton::clicked, this, &TPreLoadCorveLaneForm::acceptWithIntegratedFile);
    connect(m_no, &QPushButton::clicked, this, &QDialog::reject);
    // No and Chiudi both reject, so exec returns the same result for either one.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // Only Chiudi is visible until a pre-load reports that the file can be acquired.
    setOutcome(false);

    // Created after the memo and progress bar, which it is given. PreLoadCorveLane receives this
    // interaction, so it has to exist first.
    m_interaction = std::make_unique<QtInteraction>(this, m_memo, m_progress);
    m_preLoad = std::make_unique<PreLoadCorveLane>(context.IBDatabase1(), dispenser, context.GetNumUser(),
                                                   dataModule.clock(), *m_interaction);
}

TPreLoadCorveLaneForm::~TPreLoadCorveLaneForm() = default;

bool TPreLoadCorveLaneForm::PreLoadFile(const PreLoadInput& input) {
    // Cleared so that messages from an earlier pre-load do not mix with this one.
    m_memo->clear();
    const bool ok = m_preLoad->PreLoadFile(input);
    setOutcome(ok);
    return ok;
}

void TPreLoadCorveLaneForm::setOutcome(bool canAcquire) {
    m_yes->setVisible(canAcquire);
    m_no->setVisible(canAcquire);
    m_close->setVisible(!canAcquire);
}

int TPreLoadCorveLaneForm::showOutcome(bool canAcquire) {
    setOutcome(canAcquire);
    return exec();
}

// If writing the integrated file fails, the dialog stays open with Si and No still offered.
void TPreLoadCorveLaneForm::acceptWithIntegratedFile() {
    if (m_preLoad->writeIntegratedFile())
        accept();
}

} // namespace corvelane
