/*
 * Builds the launcher window: a list of users read from the user database, one button per module
 * screen, and two more buttons for the conversion tool and the transfer parameters. A screen
 * button passes its entry point name and the selected user's code to the ScreenLauncher, which
 * loads the module and calls it. The two tool buttons instead build a host context for that user
 * inside this process and run the dialog modally. Database errors are shown in message boxes and
 * do not leave the window.
 */
#include "host/HostWindow.h"

#include "export/ui/ConvFileForm.h"
#include "frame/DataModule.h"
#include "frame/HostContextFactory.h"
#include "frame/Installation.h"
#include "frame/TabX.h"
#include "frame/ui/QtInteraction.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "warehouse/ui/TrasfDepotrixParamsForm.h"

#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvelane {

namespace {

// A caption for a screen button, and the exported function name the launcher resolves in the
// module.
struct ScreenButton {
    const char* caption;
    const char* entryPoint;
};

// Buttons appear in this order; the window reads this table, not ScreenLauncher::entryPoints,
// though the names are the same.
constexpr ScreenButton kScreens[] = {
    {"Import file", "ShowImportFileFormX"},
    {"Impostazioni", "ShowImpoFormX"},
    {"Export per Orbitransit", "ShowExportOrbitransitFormX"},
    {"Elaborazione conversione", "ShowElabConversioneFormX"},
};

} // namespace

HostWindow::HostWindow(QString home, ScreenLauncher& launcher, QWidget* parent)
    : QWidget(parent), m_home(std::move(home)), m_launcher(launcher) {
    setObjectName(QStringLiteral("HostWindow"));
    setWindowTitle(QStringLiteral("Corvelane host - %1").arg(m_home));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Utente"), this));
    m_users = new QListWidget(this);
    m_users->setObjectName(QStringLiteral("ListUtenti"));
    layout->addWidget(m_users);
    for (const ScreenButton& screen : kScreens) {
        auto* button = new QPushButton(QString::fromUtf8(screen.caption), this);
        button->setObjectName(QString::fromLatin1(screen.entryPoint));
        // A per-iteration copy, captured by value, so each connection keeps its own name after the
        // loop moves on.
        const QString entryPoint = QString::fromLatin1(screen.entryPoint);
        connect(button, &QPushButton::clicked, this, [this, entryPoint] { openScreen(entryPoint); });
        layout->addWidget(button);
    }
    // A tool of the module that none of its screens opens.
    auto* conversion = new QPushButton(QStringLiteral("Conversione file"), this);
    conversion->setObjectName(QStringLiteral("ConversioneFile"));
    connect(conversion, &QPushButton::clicked, this, &HostWindow::openConversionTool);
    layout->addWidget(conversion);
    // The parameters of the automatic quick transfer, until the settings form opens them.
    auto* transfer = new QPushButton(QStringLiteral("Parametri trasferimento rapido automatico"), this);
    transfer->setObjectName(QStringLiteral("ParametriTrasferimentoRapido"));
    connect(transfer, &QPushButton::clicked, this, &HostWindow::openTransferParameters);
    layout->addWidget(transfer);
    // Runs after the list widget exists, since loading fills it and selects a row.
    loadUsers();
    resize(360, 420);
}

void HostWindow::loadUsers() {
    try {
        fb::Attachment users;
        // m_home is concatenated without a separator, so it must end with '/' for this path to
        // land inside the home folder.
        users.connect((m_home + QStringLiteral("user/user.fdb")).toStdString(),
                      {defaultDatabaseUser().toStdString(), defaultDatabasePassword().toStdString()});
        fb::Transaction transaction(users);
        fb::Statement query(transaction, "SELECT CODICE, NOMEUTENTE, DITTA FROM UTENTI ORDER BY CODICE");
        query.execute();
        while (query.fetch()) {
            auto* item = new QListWidgetItem(
                QStringLiteral("%1 - %2 (%3)").arg(query.text(0), query.text(1), query.text(2)), m_users);
            // The user code is kept under Qt::UserRole; the shown text is "code - name (company)".
            item->setData(Qt::UserRole, int(query.integer(0)));
        }
    } catch (const fb::Error& e) {
        // A failed connection or query keeps any rows already added, and the window still opens.
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Database utenti non leggibile:\n%1").arg(e.text()));
    }
    // The first user becomes current only when at least one was read.
    if (m_users->count() > 0)
        m_users->setCurrentRow(0);
}

void HostWindow::openScreen(const QString& entryPoint) {
    const QListWidgetItem* item = m_users->currentItem();
    // With no current item the screen opens for user 0.
    const int user = item ? item->data(Qt::UserRole).toInt() : 0;
    QString error;
    // A negative result means failure, with the text in error; a success shows nothing here.
    if (m_launcher.open(entryPoint, user, &error) < 0)
        QMessageBox::critical(this, windowTitle(), error);
}

void HostWindow::openConversionTool() {
    const QListWidgetItem* item = m_users->currentItem();
    try {
        // ui is declared before context and so is destroyed after it; this order must hold if the
        // context refers to the interaction.
        QtInteraction ui(this);
        // The user's main archive connected, as a screen of the module has it: the script
        // editor reads its tables.
        const auto context = createHostContext(ui, item ? item->data(Qt::UserRole).toInt() : 0, false);
        TConvFileForm form(context.get(), this);
        // exec blocks until the dialog closes, so context and ui stay alive for the whole run.
        form.exec();
    } catch (const fb::Error& e) {
        QMessageBox::critical(this, windowTitle(), e.text());
    }
}

void HostWindow::openTransferParameters() {
    const QListWidgetItem* item = m_users->currentItem();
    try {
        QtInteraction ui(this);
        const auto context = createHostContext(ui, item ? item->data(Qt::UserRole).toInt() : 0, false);
        // Built over the context and destroyed before it at the end of the try block.
        TDataModuleCorvelane dataModule(*context);
        // Qualified by the namespace so the free function is called rather than this member of the
        // same name.
        corvelane::openTransferParameters(dataModule, this);
    } catch (const fb::Error& e) {
        // Only fb::Error is caught here; any other exception leaves the slot.
        QMessageBox::critical(this, windowTitle(), e.text());
    }
}

} // namespace corvelane
