#pragma once

#include "frame/Interaction.h"

#include <QPointer>

class QWidget;
class QPlainTextEdit;
class QProgressBar;

namespace corvelane {

// The interaction of the screens: message boxes, Yes/No questions, file dialogs, and the
// memo and progress bar of the screen that runs the operation (either may be absent).
class QtInteraction : public Interaction {
public:
    explicit QtInteraction(QWidget* parent = nullptr, QPlainTextEdit* memo = nullptr,
                           QProgressBar* progressBar = nullptr);

    void setParent(QWidget* parent);
    void setMemo(QPlainTextEdit* memo);
    void setProgressBar(QProgressBar* bar);

    void message(MessageKind kind, const QString& text) override;
    bool ask(const QString& question, MessageKind kind) override;
    std::optional<QString> chooseFile(const FileRequest& request) override;
    bool review(const QString& title, const QStringList& lines, bool askYesNo) override;
    std::optional<QStringList> askFields(const QString& title, const QString& text, const QStringList& labels) override;
    void memo(const QString& line) override;
    void clearMemo() override;
    void progress(int percent) override;

    // "Description|*.A;*.B|..." as a Qt file dialog filter; both letter cases of every
    // pattern are offered, since file names on this system are case-sensitive.
    static QString qtFilter(const QString& filter);

private:
    QPointer<QWidget> m_parent;
    QPointer<QPlainTextEdit> m_memo;
    QPointer<QProgressBar> m_progress;
};

} // namespace corvelane
