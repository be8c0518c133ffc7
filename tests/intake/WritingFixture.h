#pragma once

#include "frame/DataModule.h"
#include "intake/AcquisitionState.h"
#include "tests/support/FixedClock.h"
#include "tests/support/PrintTo.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/ShipmentLines.h"
#include "tests/support/TestInstallation.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <ostream>

namespace corvelane {
class ImportConsole;
class PostcodeTable;
class TTabXForm;
class WritingStage;
namespace fb {
class Attachment;
class Transaction;
} // namespace fb
} // namespace corvelane

namespace corvelane::test {

// Everything the writing stage receives from the analysis, built by hand on the demo
// installation: the console (its dispenser archive), the host
// warehouse database, the postcode table, the analysis' transaction and a state that a
// test adjusts before writing. Questions are answered by `ui`; the clock stands still.
class WritingFixture {
public:
    WritingFixture();
    ~WritingFixture();

    // The integrated file the writing stage reads, made of these lines (Windows-1252, CR LF).
    void setFile(const QList<QByteArray>& lines);
    // A global parameter of the main archive.
    void setGlobal(const QString& key, const QString& value);
    // Runs the stage on the state.
    WritingOutcome write(WritingStage& stage);

    // Reads committed data in a transaction of its own: every row, its columns as text ("-"
    // for NULL) joined by "|".
    QStringList rows(const QString& select) const;
    qint64 count(const QString& select) const;
    static QStringList rowsOf(fb::Attachment& database, const QString& select);

    // Every table the writing stage writes, with its number of rows: "CORVELANE=2", ...
    QStringList tableCounts() const;

    TestInstallation installation;
    ScriptedInteraction ui;
    FixedClock clock;
    std::unique_ptr<TTabXForm> context;
    std::unique_ptr<TDataModuleCorvelane> dataModule;
    std::unique_ptr<ImportConsole> console;
    std::unique_ptr<fb::Attachment> warehouse;
    std::unique_ptr<PostcodeTable> postcodes;
    std::unique_ptr<fb::Transaction> transaction;
    AcquisitionState state;
};

} // namespace corvelane::test
