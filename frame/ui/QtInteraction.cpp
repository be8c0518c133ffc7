/*
 * Implements the module's user interaction with Qt widgets: message boxes, yes/no questions, file
 * dialogs, line reviews and field prompts, all modal over m_parent. It can also log to a memo and
 * drive a progress bar. The parent, memo and bar may each be null and may be set later. Without
 * its widget, memo output and progress calls do nothing.
 */
#include "frame/ui/QtInteraction.h"

#include "frame/ui/MemoConfirmForm.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace corvelane {

namespace {

// Picks the caption for each message kind. A value outside the enum gets an empty title.
QString boxTitle(MessageKind kind) {
    switch (kind) {
    case MessageKind::Information:
        return QStringLiteral("Informazione");
    case MessageKind::Warning:
        return QStringLiteral("Attenzione");
    case MessageKind::Error:
        return QStringLiteral("Errore");
    case MessageKind::Question:
        return QStringLiteral("Conferma");
    }
    return {};
}

// Maps each kind to the matching standard icon, with no icon for a value outside the enum.
QMessageBox::Icon boxIcon(MessageKind kind) {
    switch (kind) {
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QtInteraction::QtInteraction(QWidget* parent, QPlainTextEdit* memo, QProgressBar* progressBar)
    : m_parent(parent), m_memo(memo), m_progress(progressBar) {}

void QtInteraction::setParent(QWidget* parent) {
    m_parent = parent;
}
void QtInteraction::setMemo(QPlainTextEdit* memo) {
    m_memo = memo;
}
void QtInteraction::setProgressBar(QProgressBar* bar) {
    m_progress = bar;
}

void QtInteraction::message(MessageKind kind, const QString& text) {
    QMessageBox box(boxIcon(kind), boxTitle(kind), withLineFeeds(text), QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtInteraction::ask(const QString& question, MessageKind kind) {
    // The box has no standard buttons, only Si and No. Closing it any other way leaves
    // clickedButton different from Si, so the answer is false.
    QMessageBox box(boxIcon(kind), boxTitle(kind), withLineFeeds(question), QMessageBox::NoButton, m_parent);
    QPushButton* yes = box.addButton(QStringLiteral("&Si"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.exec();
    return box.clickedButton() == yes;
}

// Converts a "description|patterns|description|patterns" filter into Qt's format. For example,
// "Testo|*.txt;*.csv|Tutti|*.*" becomes "Testo (*.TXT *.txt *.CSV *.csv);;Tutti (*.*)". Each
// pattern is listed in upper and lower case so that matching works on case-sensitive file systems.
// A trailing description without patterns is dropped, and an empty filter gives an empty string.
QString QtInteraction::qtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            patterns << p.toUpper();
            if (p.toLower() != p.toUpper())
                patterns << p.toLower();
        }
        patterns.removeDuplicates();
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    return filters.join(QLatin1String(";;"));
}

std::optional<QString> QtInteraction::chooseFile(const FileRequest& request) {
    QString chosen;
    // The folder and file name are joined with no separator, so initialFolder must end with one.
    // Folder mode ignores the file name and the filter.
    const QString start =
        request.initialFile.isEmpty() ? request.initialFolder : request.initialFolder + request.initialFile;
    switch (request.mode) {
    case FileRequest::Mode::Open:
        chosen = QFileDialog::getOpenFileName(m_parent, request.title, start, qtFilter(request.filter));
        break;
    case FileRequest::Mode::Save:
        chosen = QFileDialog::getSaveFileName(m_parent, request.title, start, qtFilter(request.filter));
        break;
    case FileRequest::Mode::Folder:
        chosen = QFileDialog::getExistingDirectory(m_parent, request.title, request.initialFolder);
        break;
    }
    // A cancelled dialog returns an empty string, which becomes nullopt.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

bool QtInteraction::review(const QString& title, const QStringList& lines, bool askYesNo) {
    TMemoConfirmForm form(m_parent, askYesNo);
    form.setWindowTitle(title);
    form.setLines(lines);
    // True only when Yes was pressed in Yes/No mode; close-only mode always gives false.
    return form.exec() == QDialog::Accepted && askYesNo;
}

// Returns one value per label, in label order, or nullopt on cancel. The widgets are children of
// the stack dialog and are freed with it.
std::optional<QStringList> QtInteraction::askFields(const QString& title, const QString& text,
                                                    const QStringList& labels) {
    QDialog dialog(m_parent);
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(withLineFeeds(text), &dialog));
    auto* form = new QFormLayout;
    QList<QLineEdit*> edits;
    for (const QString& label : labels) {
        auto* edit = new QLineEdit(&dialog);
        form->addRow(label, edit);
        edits << edit;
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QStringList values;
    for (QLineEdit* edit : edits)
        values << edit->text();
    return values;
}

void QtInteraction::memo(const QString& line) {
    if (!m_memo)
        return;
    m_memo->appendPlainText(line);
    // After each appended line the memo scrolls to the bottom, so the latest line stays visible.
    m_memo->verticalScrollBar()->setValue(m_memo->verticalScrollBar()->maximum());
}

void QtInteraction::clearMemo() {
    if (m_memo)
        m_memo->clear();
}

void QtInteraction::progress(int percent) {
    if (!m_progress)
        return;
    // A negative percentage hides the bar. Any other value shows it, and values above 100 are
    // clamped, so 130 shows 100.
    if (percent < 0) {
        m_progress->hide();
        return;
    }
    m_progress->show();
    m_progress->setValue(std::clamp(percent, 0, 100));
    // Long loops run on the user-interface thread: let the bar repaint.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace corvelane
