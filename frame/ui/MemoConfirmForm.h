#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace corvelane {

// A read-only list of lines filling an 800 by 600 window, with Yes and No (or a single
// close button): the caller fills the lines and goes on only on Yes.
class TMemoConfirmForm : public QDialog {
    Q_OBJECT
public:
    explicit TMemoConfirmForm(QWidget* parent = nullptr, bool askYesNo = true);

    void setLines(const QStringList& lines);
    QPlainTextEdit* memo() const { return m_memo; }

private:
    QPlainTextEdit* m_memo;
};

} // namespace corvelane
