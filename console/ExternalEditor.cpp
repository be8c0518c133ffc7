#include "console/ExternalEditor.h"

#include "frame/Interaction.h"
#include "frame/TabX.h"

#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace corvelane {

void ExternalEditor::open(const QString& fileName) {
    const QString key = QLatin1String(kKey);
    QString editor = m_context.ValoreTabX(key, true);
    if (!QFileInfo(editor).isFile())
        editor.clear();
    if (editor.isEmpty()) {
        m_ui.information(QStringLiteral("Selezionare percorso file eseguibile wordpad"));
        FileRequest request;
        request.title = QStringLiteral("Selezionare percorso file eseguibile wordpad");
        const auto chosen = m_ui.chooseFile(request);
        if (!chosen || chosen->isEmpty())
            return;
        editor = *chosen;
        m_context.SettaValoreTabX(key, editor, true);
    }
    // An editor that cannot be started leaves the console as it was.
    runAndWait(editor, fileName);
}

void ExternalEditor::reset() {
    m_context.SettaValoreTabX(QLatin1String(kKey), std::nullopt, true);
    m_ui.information(QStringLiteral("Reset fatto"));
}

bool ExternalEditor::runAndWait(const QString& program, const QString& fileName) {
    QProcess process;
    process.setProgram(program);
    // The file name travels as one argument, whatever blanks or shell characters it holds.
    process.setArguments(fileName.isEmpty() ? QStringList() : QStringList{fileName});
    process.setProcessChannelMode(QProcess::ForwardedChannels);
#ifdef Q_OS_UNIX
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
#ifdef Q_OS_WIN
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NEW_PROCESS_GROUP; });
#endif
    process.start();
    if (!process.waitForStarted(-1))
        return false;
    // The console waits for the editor: the file is acquired as the user left it.
    process.waitForFinished(-1);
    return true;
}

} // namespace corvelane
