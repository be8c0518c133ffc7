#pragma once

#include "frame/DataModule.h"
#include "intake/AcquisitionRequest.h"
#include "intake/AnalysisFindings.h"
#include "intake/PreparedFile.h"
#include "intake/WritingStage.h"
#include "tests/support/DatabaseQueries.h"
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

// Everything the writing stage receives from the stages before it, built by hand on the demo
// installation: the request (the console's dispenser archive), the prepared file (the host
// warehouse database, the postcode table, the demo depositor), the analysis' findings and
// transaction, which a test adjusts before writing. Questions are answered by `ui`; the
// clock stands still.
class WritingFixture {
public:
    WritingFixture();
    ~WritingFixture();

    // The integrated file the writing stage reads, made of these lines (Windows-1252, CR LF).
    void setFile(const QList<QByteArray>& lines);
    // A global parameter of the main archive.
    void setGlobal(const QString& key, const QString& value);
    // Runs the stage on the request, the prepared file and the findings.
    WritingOutcome write(WritingStage& stage);

    // test::rows on the main archive: what was committed there.
    QStringList rows(const QString& select) const;

    // Every table the writing stage writes, with its number of rows: "CORVELANE=2", ...
    QStringList tableCounts() const;

    TestInstallation installation;
    ScriptedInteraction ui;
    FixedClock clock;
    std::unique_ptr<TTabXForm> context;
    std::unique_ptr<TDataModuleCorvelane> dataModule;
    std::unique_ptr<ImportConsole> console;
    std::unique_ptr<fb::Transaction> transaction;
    AcquisitionRequest request;
    PreparedFile file;
    AnalysisFindings findings;
};

} // namespace corvelane::test
