#pragma once

#include "platform/db/Attachment.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/support/FixedClock.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

namespace corvelane::test {

// The user of the depot screens: what the memo held before each clearing is kept, so that
// both passes of an import can be read.
class DepotInteraction : public ScriptedInteraction {
public:
    QStringList clearedMemo;
    void clearMemo() override {
        clearedMemo = memoLines;
        ScriptedInteraction::clearMemo();
    }
};

// A depot carton line: fields 2 (product), 3 and 4 (serial), 5 (entry), 6 (exit), 8 (the
// exit flag) and 10 (lot days); the unused fields carry something, as the depot's do.
QString depotLine(const QString& product, const QString& serialFirst, const QString& serialSecond,
                  const QString& entry, const QString& exit = {}, const QString& flag = {},
                  const QString& lotDays = QStringLiteral("30"));

// The demo installation with its warehouse database, user 1's data module on a fixed clock,
// and a scripted user.
struct DepotFixture {
    DepotFixture();

    // A depot file in the installation's folder: the header, then `lines`, CR LF, Windows-1252.
    QString writeFile(const QString& name, const QStringList& lines) const;

    void execute(const QString& database, const char* sql) const;
    void executeMain(const char* sql) const { execute(installation().mainArchive(), sql); }
    // An invoicing run of the host warehouse database.
    void addInvoicing(int id, const QDate& end, int status) const;

    // Rows of a query on the main archive, each as its columns' texts joined by "|" (NULL "-",
    // dates dd/MM/yyyy).
    QStringList rows(const char* select) const;
    // The depot table, by serial: serial, product, lot days, entry, exit, entry recorded on
    // and by, exit recorded on and by, the two flags.
    QStringList depotRows() const { return rows(kDepotRows); }

    const TestInstallation& installation() const { return console.installation; }

    static constexpr const char* kDepotRows =
        "SELECT SERIALE, PRODOTTOCOLLO, GIORNILOTTO, DATAENTRATA, DATAUSCITA, DATAACQDATAENTRATA, "
        "RIFACQDATAENTRATA, DATAACQDATAUSCITA, RIFACQDATAUSCITA, FLAG_ELABORATA_ENTRATA, "
        "FLAG_ELABORATA_USCITA "
        "FROM STO_COLLI_VIRT ORDER BY SERIALE, ID";

    ConsoleFixture console;
    DepotInteraction ui;
    FixedClock clock{QDateTime(QDate(2024, 3, 20), QTime(9, 0))};
    TDataModuleCorvelane dataModule;
};

} // namespace corvelane::test
