/*
 * Builds the depot acquisition dialog, with a row of buttons over a read-only log memo and a
 * hidden progress bar, then picks the Interaction that every action talks through. Each handler
 * builds a new DepotImport or DepotTransfer over the shared data module and that Interaction and
 * runs it once, so the form itself keeps nothing between clicks. The form's own QtInteraction is
 * built last because it needs the memo and the progress bar to exist.
 */
#include "replica/ui/AcqDaDepEsternoForm.h"

#include "frame/DataModule.h"
#include "frame/TabX.h"
#include "frame/ui/FormButton.h"
#include "frame/ui/QtInteraction.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvelane {

TAcqDaDepEsternoForm::TAcqDaDepEsternoForm(TDataModuleCorvelane& dataModule, Interaction* ui, QWidget* parent)
    : QDialog(parent), m_dataModule(dataModule) {
    setObjectName(QStringLiteral("AcqDaDepEsternoForm"));
    TTabXForm& context = dataModule.context();
    setWindowTitle(QStringLiteral("Acquisizione da deposito esterno - Utente: %1 - Ditta: %2")
                       .arg(context.GetNomeUser(), context.GetNomeDitta()));
    resize(800, 600);

    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    QPushButton* import = formButton(QStringLiteral("ButtonImporta"), QStringLiteral("Importa"), this);
    connect(import, &QPushButton::clicked, this, [this] { importa(); });
    buttons->addWidget(import);
    QPushButton* transfer = formButton(QStringLiteral("ButtonRiversa"),
                                       QStringLiteral("Riversa da STO_COLLI_VIRT a CORVELANE"), this);
    connect(transfer, &QPushButton::clicked, this, [this] { riversa(); });
    buttons->addWidget(transfer);
    buttons->addStretch(1);
    QPushButton* close = formButton(QStringLiteral("ButtonChiudi"), QStringLiteral("Chiudi"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("MemoLog"));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(m_memo, 1);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("BarraProgresso"));
    m_progress->setRange(0, 100);
    // The form never shows the bar itself; it only hands it to its own QtInteraction below.
    m_progress->hide();
    layout->addWidget(m_progress);

    // A caller's Interaction is borrowed and must outlive the form; otherwise the form owns one,
    // and m_ui points at whichever is in use.
    if (ui) {
        m_ui = ui;
    } else {
        m_ownInteraction = std::make_unique<QtInteraction>(this, m_memo, m_progress);
        m_ui = m_ownInteraction.get();
    }
}

TAcqDaDepEsternoForm::~TAcqDaDepEsternoForm() = default;

DepotImportResult TAcqDaDepEsternoForm::importa() {
    // A new DepotImport is built on each click, and run is given a default-constructed argument.
    return DepotImport(m_dataModule, *m_ui).run({});
}

DepotTransferResult TAcqDaDepEsternoForm::riversa() {
    return DepotTransfer(m_dataModule, *m_ui).run();
}

} // namespace corvelane
