#pragma once

#include <QDialog>

class QRadioButton;

namespace corvelane {

// "Scelta wizard": how "Componi script" goes on, by a guided composition of the script or by
// editing its file freely. The guided composition is preselected.
class TSceltaWizardForm : public QDialog {
    Q_OBJECT
public:
    explicit TSceltaWizardForm(QWidget* parent = nullptr);

    bool guided() const;
    void setGuided(bool value);

private:
    QRadioButton* m_guided;
    QRadioButton* m_free;
};

} // namespace corvelane
