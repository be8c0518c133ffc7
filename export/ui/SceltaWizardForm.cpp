/*
 * Builds a modal choice between two radio buttons, guided composition and free editing, with a
 * note and OK/Cancel buttons wired to accept and reject. The caller reads the choice through
 * guided() after the dialog closes, or presets it with setGuided() before showing it. Both buttons
 * share the group box as parent, so Qt's auto-exclusivity keeps exactly one of them checked.
 */
#include "export/ui/SceltaWizardForm.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace corvelane {

TSceltaWizardForm::TSceltaWizardForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SceltaWizardForm"));
    setWindowTitle(QStringLiteral("Scelta wizard"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Scegliere il tipo di wizard"), this);
    group->setObjectName(QStringLiteral("RadioTipoWizard"));
    auto* choices = new QVBoxLayout(group);
    m_guided = new QRadioButton(QStringLiteral("Composizione guidata"), group);
    m_guided->setObjectName(QStringLiteral("RadioComposizioneGuidata"));
    m_free = new QRadioButton(QStringLiteral("Editazione libera"), group);
    m_free->setObjectName(QStringLiteral("RadioEditazioneLibera"));
    // Preselecting the guided button means guided() returns true when the user confirms without
    // touching the choice.
    m_guided->setChecked(true);
    choices->addWidget(m_guided);
    choices->addWidget(m_free);
    layout->addWidget(group);
    auto* note =
        new QLabel(QStringLiteral("NOTA: con l'opzione \"Salta prima riga su file origine\" verranno "
                                  "visualizzati i nomi delle colonne nel wizard"),
                   this);
    note->setObjectName(QStringLiteral("LabelNota"));
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ButtonOk"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("ButtonCancel"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Because exactly one button is checked, false here always means the free-editing button is
// checked.
bool TSceltaWizardForm::guided() const {
    return m_guided->isChecked();
}

// Checking the wanted button unchecks the other through auto-exclusivity. Calling
// setChecked(false) on the checked button would be refused by Qt, so the code always checks one
// side instead.
void TSceltaWizardForm::setGuided(bool value) {
    (value ? m_guided : m_free)->setChecked(true);
}

} // namespace corvelane
