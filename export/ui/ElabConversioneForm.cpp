/*
 * Shows the snapshot-table conversion screen: an explanation, a Firebird version choice, the
 * Converti and Chiudi buttons, and a read-only log. The constructor preselects the version from
 * the connected server. converti() hands the chosen version to TElabConversione, together with the
 * database, the current interaction and the data module's clock. Messages go through m_ui, which
 * starts as a QtInteraction bound to the log and can be replaced with setInteraction.
 */
#include "export/ui/ElabConversioneForm.h"

#include "frame/DataModule.h"
#include "frame/TabX.h"
#include "frame/ui/QtInteraction.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace corvelane {

TElabConversioneForm::TElabConversioneForm(TDataModuleCorvelane& dataModule, QWidget* parent)
    : CorvelaneForm(dataModule, QStringLiteral("Elaborazione conversione"), parent) {
    setObjectName(QStringLiteral("ElabConversioneForm"));
    resize(560, 420);

    auto* text =
        new QLabel(QStringLiteral("Questa elaborazione effettua la conversione di CORVELANE_ORIG e\n"
                                  "CORVELANE_COLLI_ORIG per aggiungere i nuovi campi della \n"
                                  "gestione snapshots. Si consiglia di fare un backup preventivo\n"
                                  "dell'archivio e va accertato che nessuno stia utilizzando le tabelle."),
                   this);
    text->setObjectName(QStringLiteral("LabelSpiegazione"));

    auto* versions = new QGroupBox(QStringLiteral("Versione Firebird"), this);
    versions->setObjectName(QStringLiteral("RadioVersioneFirebird"));
    m_version25 = new QRadioButton(QStringLiteral("2.5"), versions);
    m_version25->setObjectName(QStringLiteral("RadioVersioneFirebird25"));
    m_version3 = new QRadioButton(QStringLiteral("3"), versions);
    m_version3->setObjectName(QStringLiteral("RadioVersioneFirebird3"));
    auto* versionLayout = new QHBoxLayout(versions);
    versionLayout->addWidget(m_version25);
    versionLayout->addWidget(m_version3);
    versionLayout->addStretch();

    m_converti = new QPushButton(QStringLiteral("Converti"), this);
    m_converti->setObjectName(QStringLiteral("ButtonConverti"));
    m_chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    m_chiudi->setObjectName(QStringLiteral("ButtonChiudi"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_converti);
    buttons->addWidget(m_chiudi);
    buttons->addStretch();

    m_memoLog = new QPlainTextEdit(this);
    m_memoLog->setObjectName(QStringLiteral("MemoLog"));
    m_memoLog->setReadOnly(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(versions);
    layout->addLayout(buttons);
    layout->addWidget(m_memoLog, 1);

    // m_screenUi owns the default interaction and m_ui only points at it, so after setInteraction
    // the default still lives until the form is destroyed.
    m_screenUi = std::make_unique<QtInteraction>(this, m_memoLog);
    m_ui = m_screenUi.get();

    // The choice the server calls for; "3" when the archive cannot tell.
    FirebirdVersion version = FirebirdVersion::V3;
    // The engine version is asked for only when the database is connected; otherwise the V3
    // default stands. A server that versionFor maps to V2_5 checks the 2.5 button; anything else
    // checks 3.
    if (context().IBDatabase1().isConnected())
        version = TElabConversione::versionFor(TElabConversione::engineVersion(context().IBDatabase1()));
    (version == FirebirdVersion::V2_5 ? m_version25 : m_version3)->setChecked(true);

    connect(m_converti, &QPushButton::clicked, this, &TElabConversioneForm::converti);
    connect(m_chiudi, &QPushButton::clicked, this, &QWidget::close);
}

TElabConversioneForm::~TElabConversioneForm() = default;

// Both radio buttons share the group box as parent, so Qt's auto-exclusivity leaves at most one
// checked, and the constructor checks one. Testing the 2.5 button alone is therefore enough.
FirebirdVersion TElabConversioneForm::selectedVersion() const {
    return m_version25->isChecked() ? FirebirdVersion::V2_5 : FirebirdVersion::V3;
}

void TElabConversioneForm::converti() {
    m_converti->setEnabled(false);
    m_chiudi->setEnabled(false);
    // The buttons come back whatever the run did, a failure included.
    struct Reenable {
        QPushButton* a;
        QPushButton* b;
        ~Reenable() {
            a->setEnabled(true);
            b->setEnabled(true);
        }
    } reenable{m_converti, m_chiudi};
    try {
        // The converter is a temporary built on each click, so no converter object outlives the
        // run. A std::exception is shown as "Conversione fallita" followed by its message, and the
        // form stays open.
        TElabConversione(context().IBDatabase1(), *m_ui, dataModule().clock()).Converti(selectedVersion());
    } catch (const std::exception& e) {
        m_ui->error(QStringLiteral("Conversione fallita\n") + QString::fromUtf8(e.what()));
    }
}

} // namespace corvelane
