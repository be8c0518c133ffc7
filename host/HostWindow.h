#pragma once

#include "host/ScreenLauncher.h"

#include <QWidget>

class QListWidget;

namespace corvelane {

// The stand-in for the operator's business application: pick a user, open a screen.
class HostWindow : public QWidget {
    Q_OBJECT
public:
    HostWindow(QString home, ScreenLauncher& launcher, QWidget* parent = nullptr);

private:
    void loadUsers();
    void openScreen(const QString& entryPoint);
    void openConversionTool();
    void openTransferParameters();

    QString m_home;
    ScreenLauncher& m_launcher;
    QListWidget* m_users;
};

} // namespace corvelane
