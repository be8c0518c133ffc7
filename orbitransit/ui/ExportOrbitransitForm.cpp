/*
 * Builds the Orbitransit export screen: a file row with a read-only path, a hidden panel with a
 * label and a 0–100 bar, and the Export and Chiudi buttons. File picks a save path and adds ".csv"
 * when missing. Export disables both buttons, runs OrbitransitExport through an interaction that
 * also drives the screen's bar, then hides the panel and re-enables the buttons.
 */
#include "orbitransit/ui/ExportOrbitransitForm.h"

#include "frame/ForwardingInteraction.h"
#include "frame/ui/QtInteraction.h"
#include "orbitransit/OrbitransitExport.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvelane {

namespace {

// The screen's progress bar follows the export; -1 leaves it to the panel, which hides it.
class PanelInteraction : public ForwardingInteraction {
public:
    PanelInteraction(Interaction& inner, QProgressBar* bar) : ForwardingInteraction(inner), m_bar(bar) {}

    // The call is forwarded first, then mirrored on the bar; the -1 sent when an export ends is
    // shown as 0 so the value stays within the bar's range.
    void progress(int percent) override {
        ForwardingInteraction::progress(percent);
        m_bar->setValue(percent < 0 ? 0 : percent);
    }

private:
    QProgressBar* m_bar;
};

} // namespace

TExportOrbitransitForm::TExportOrbitransitForm(TDataModuleCorvelane& dataModule, QWidget* parent)
    : CorvelaneForm(dataModule, QStringLiteral("Export per Orbitransit"), parent) {
    setObjectName(QStringLiteral("ExportOrbitransitForm"));
    resize(560, 200);

    m_buttonFile = new QPushButton(QStringLiteral("File"), this);
    m_buttonFile->setObjectName(QStringLiteral("ButtonFile"));
    m_editFile = new QLineEdit(this);
    m_editFile->setObjectName(QStringLiteral("EditFile"));
    // Read-only, so the path can only come from the file dialog, which adds the extension.
    m_editFile->setReadOnly(true);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_buttonFile);
    fileRow->addWidget(m_editFile, 1);

    m_buttonExport = new QPushButton(QStringLiteral("Export"), this);
    m_buttonExport->setObjectName(QStringLiteral("ButtonExport"));
    m_buttonChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    m_buttonChiudi->setObjectName(QStringLiteral("ButtonChiudi"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_buttonExport);
    buttons->addWidget(m_buttonChiudi);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("PanelElab"));
    m_labelElab = new QLabel(m_panel);
    m_labelElab->setObjectName(QStringLiteral("LabelElab"));
    m_bar = new QProgressBar(m_panel);
    m_bar->setObjectName(QStringLiteral("BarraProgresso"));
    m_bar->setRange(0, 100);
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->addWidget(m_labelElab);
    panelLayout->addWidget(m_bar);
    // Stays hidden until the export reports a non-empty stage.
    m_panel->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(m_panel);
    layout->addStretch();
    layout->addLayout(buttons);

    // m_ui points at the owned QtInteraction, which m_screenUi keeps alive for the form's
    // lifetime.
    m_screenUi = std::make_unique<QtInteraction>(this);
    m_ui = m_screenUi.get();

    connect(m_buttonFile, &QPushButton::clicked, this, &TExportOrbitransitForm::chooseFile);
    connect(m_buttonExport, &QPushButton::clicked, this, &TExportOrbitransitForm::runExport);
    connect(m_buttonChiudi, &QPushButton::clicked, this, &QWidget::close);
}

TExportOrbitransitForm::~TExportOrbitransitForm() = default;

void TExportOrbitransitForm::chooseFile() {
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.title = QStringLiteral("Export file");
    request.initialFile = m_editFile->text();
    // With a path already chosen, the dialog opens in that path's folder.
    if (!m_editFile->text().isEmpty())
        request.initialFolder = QFileInfo(m_editFile->text()).absolutePath();
    const std::optional<QString> chosen = m_ui->chooseFile(request);
    // A cancelled or empty choice leaves the current path unchanged.
    if (!chosen || chosen->isEmpty())
        return;
    // The service expects a ".csv" name; a name that has it already keeps it once.
    const bool hasExtension = chosen->endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    // Example: "ship" becomes "ship.csv", while "SHIP.CSV" is kept as it is.
    m_editFile->setText(hasExtension ? *chosen : *chosen + QStringLiteral(".csv"));
}

void TExportOrbitransitForm::runExport() {
    // Both buttons stay disabled for the whole run, so the file cannot change and no second export
    // can start until run returns.
    m_buttonExport->setEnabled(false);
    m_buttonFile->setEnabled(false);
    PanelInteraction ui(*m_ui, m_bar);
    OrbitransitExportRequest request;
    request.shipmentFile = m_editFile->text();
    // Each new stage resets the bar, and an empty label hides the panel.
    request.stage = [this](const QString& label) {
        m_labelElab->setText(label);
        m_bar->setValue(0);
        m_panel->setVisible(!label.isEmpty());
    };
    // The result is discarded; the export has already shown its own messages through the
    // interaction.
    OrbitransitExport(dataModule(), ui).run(request);
    // Hidden whatever the outcome, including the early returns that never showed it.
    m_panel->setVisible(false);
    m_buttonExport->setEnabled(true);
    m_buttonFile->setEnabled(true);
}

} // namespace corvelane
