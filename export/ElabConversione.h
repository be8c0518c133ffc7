#pragma once

#include "frame/Clock.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace corvelane {

class Interaction;

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// The items of the "Versione Firebird" choice, in their order.
enum class FirebirdVersion { V2_5 = 0, V3 = 1 };

// The one-time upgrade of the snapshot tables: CORVELANE_ORIG gets ID_SNAPSHOT, TIPO,
// DATAORA and OPERATORE at the front, CORVELANE_COLLI_ORIG gets ID_SNAPSHOT, every existing
// copy becomes a snapshot of kind 'ORIGINALE' numbered from ID_SNAPSHOT_COUNTER, cartons
// without a master are dropped, and the tables are keyed on the snapshot number.
//
// The thirteen steps each run and commit in a transaction of their own, so a run that stops
// keeps the steps before the failing one. Each step therefore first looks whether its work
// is already there and then skips itself: a broken run is completed by running again, and
// only a fully upgraded archive is refused.
class TElabConversione {
public:
    TElabConversione(fb::Attachment& database, Interaction& ui, const Clock& clock = Clock::system());

    // What "Converti" does: the refusals, the question, the steps with their log lines in
    // the memo, and the closing message. True when the upgrade ran to the end.
    bool Converti(FirebirdVersion version);

    // Both tables have their snapshot columns and their snapshot keys.
    bool upgradeComplete();

    // The server's engine version, as "3.0.11"; empty when it cannot be read.
    static QString engineVersion(fb::Attachment& database);
    // The choice that suits an engine version: "2.5" for a 2.x server, otherwise "3".
    static FirebirdVersion versionFor(const QString& engineVersion);
    // Whether a choice suits the server; an unknown version refuses nothing.
    static bool suits(FirebirdVersion choice, const QString& engineVersion);
    static QString label(FirebirdVersion version);

    static constexpr int StepCount = 13;

private:
    struct Step {
        QString logText;
        // The step's work is already in the archive.
        std::function<bool(fb::Transaction&)> done;
        std::function<void(fb::Transaction&)> run;
    };

    std::vector<Step> steps(FirebirdVersion version);
    bool runStep(const Step& step, int number);
    void log(const QString& text);
    void execute(fb::Transaction& transaction, const QString& sql);

    fb::Attachment& m_database;
    Interaction& m_ui;
    const Clock& m_clock;
};

} // namespace corvelane
