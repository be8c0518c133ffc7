#pragma once

#include "frame/DataModule.h"
#include "frame/TabX.h"
#include "tests/support/FixedClock.h"
#include "tests/support/OdbcDatabase.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestInstallation.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace corvelane::test {

// A Replica receipt row; unset texts are NULL.
struct Receipt {
    qint64 idpch = 0;
    const char* company = "SOC";
    const char* number = "R1";
    QDateTime created = QDateTime(QDate(2026, 12, 10), QTime(0, 0), Qt::UTC);
    std::optional<int> transferred;
    const char* type = "F";
    const char* senderCode = "S1";
    const char* senderName = "Fornitore Uno";
    const char* pallet = nullptr; // c22_numpallet: the carton barcode
    const char* item = "DEMOPROD01";
    const char* customerBarcode = nullptr;
    const char* numDDA = "2";
    const char* idraggpch = "500";
};

// The demo installation (depositor DEMO, product DEMOPROD01, document sign "DMI") for user 1
// on a fixed clock, answered by a scripted user, whose receipts come from an ODBC peer of the
// test's own: the receipt view (a table) with a trigger that refuses to flag the rows listed
// in its table `refused`.
class ReceiptFixture {
public:
    explicit ReceiptFixture(OdbcPeer peer = OdbcPeer::Sqlite);

    void addReceipt(const Receipt& receipt);
    // Runs SQL on the peer.
    void onReplica(const QString& sql);
    // Column `column` of the receipt rows, by VW_idpch: "{idpch}={value}" ("-" for NULL).
    QStringList replicaColumn(const QString& column);
    void refuseFlag(qint64 idpch);
    void allowFlags();
    QString view() const;

    // A staged row straight into CORVELANEENTRATEREPLICA (committed).
    struct Staged {
        const char* number = "R1";
        QDate date = QDate(2026, 12, 10);
        const char* type = "F";
        const char* senderCode = "S1";
        const char* senderName = "Fornitore Uno";
        const char* barcode = "DM0001";
        const char* item = "DEMOPROD01";
        const char* customerBarcode = nullptr;
        int crtsDocs = 2;
        std::optional<QDate> arrival = QDate(2026, 12, 11);
        const char* courier = nullptr;
    };
    qint64 stage(const Staged& row);

    QString mainArchive() const { return installation.mainArchive(); }
    QString warehouse() const;
    QString documents() const;

    TestInstallation installation;
    ScriptedInteraction ui;
    FixedClock clock{QDateTime(QDate(2026, 12, 13), QTime(9, 0))};
    std::unique_ptr<TTabXForm> context;
    std::unique_ptr<TDataModuleCorvelane> dataModule;
    std::unique_ptr<OdbcDatabase> replica;
};

} // namespace corvelane::test
