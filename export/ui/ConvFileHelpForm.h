#pragma once

#include <QDialog>

namespace corvelane {

// "Help conversione file": a read-only description of the two kinds of conversion script,
// with examples.
class TConvFileHelpForm : public QDialog {
    Q_OBJECT
public:
    explicit TConvFileHelpForm(QWidget* parent = nullptr);

    static QString helpText();
};

} // namespace corvelane
