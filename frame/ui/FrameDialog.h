#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;

namespace corvelane {

// A waiting panel of 400 by 100 centred inside a given panel: a centred, word-wrapped
// message and an optional progress bar (0 to 100). The message can change while shown.
class TFrameDialog : public QFrame {
    Q_OBJECT
public:
    TFrameDialog(QWidget* panel, const QString& message, bool showProgress);

    void setMessage(const QString& message);
    QString message() const;
    QProgressBar* progressBar() const { return m_progress; }

private:
    QLabel* m_label;
    QProgressBar* m_progress;
};

} // namespace corvelane
