#pragma once

#include "frame/Clock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

namespace corvelane {

class GeneratorSource;
namespace fb {
class Attachment;
class Statement;
class Transaction;
} // namespace fb

// What a snapshot records as its occasion; the number is the kind stored in TIPO.
enum class SnapshotKind {
    None = 0,      // no name
    Orig = 1,      // "ORIG": the shipment as acquired
    AReplica = 2,  // "A_REPL": the shipment as sent to Replica
    DaReplica = 3, // "DA_REPL": the shipment as rewritten by the return from Replica
};

// Freezes a shipment: its master row goes to CORVELANE_ORIG and its cartons to
// CORVELANE_COLLI_ORIG under a new snapshot number, with the occasion, the time and the
// user. The copies are written in the caller's transaction, so a snapshot stands or falls
// with the caller's unit of work; the number is drawn outside it and is never given back.
//
// Only the columns that a source table and its snapshot table both have are copied, in the
// source's definition order: a column the snapshot table lacks is left out, one only the
// snapshot table has stays null. The column lists are read once, on the first snapshot,
// and the two statements are prepared then and reused for every later snapshot.
class TSnapshotCorveLaneComponent {
public:
    TSnapshotCorveLaneComponent(fb::Attachment& database, fb::Transaction& transaction,
                                const Clock& clock = Clock::system());
    ~TSnapshotCorveLaneComponent();
    TSnapshotCorveLaneComponent(const TSnapshotCorveLaneComponent&) = delete;
    TSnapshotCorveLaneComponent& operator=(const TSnapshotCorveLaneComponent&) = delete;

    // Settings, given before the first snapshot. With the current-time flag set every
    // snapshot takes the clock's time; otherwise all take the fixed timestamp (an
    // acquisition gives its start, so all snapshots of one file share one time).
    void setCurrentTime(bool flag) { m_currentTime = flag; }
    void setTimestamp(const QDateTime& timestamp) { m_timestamp = timestamp; }
    void setUser(int userNumber) { m_user = userNumber; }
    // A run that takes many snapshots draws their numbers from its own generator source
    // (still outside the caller's transaction) instead of a transaction per number.
    void setNumberSource(GeneratorSource* source) { m_numbers = source; }

    // Copies the shipment with this ID and its cartons. Raises with "Errore durante lo
    // snapshot (master)" or "(detail)", a line break and the database's message.
    void Snapshot(qint64 shipmentId, SnapshotKind kind);
    // The same for an ID given as text; text that is not an integer is refused.
    void Snapshot(const QString& shipmentId, SnapshotKind kind);

    // The number of the last snapshot taken (0 before the first).
    qint64 lastSnapshot() const { return m_lastSnapshot; }

    // "ORIG", "A_REPL", "DA_REPL", or empty for kind 0.
    static QString kindName(SnapshotKind kind);
    // TIPO: the time as "yymmdd-hhmm", "-" and the kind's name.
    static QString tipo(const QDateTime& at, SnapshotKind kind);

private:
    void prepareMaster();
    void prepareDetail();
    QStringList commonColumns(const QString& source, const QString& snapshot);

    fb::Attachment& m_database;
    fb::Transaction& m_transaction;
    const Clock& m_clock;
    bool m_currentTime = false;
    QDateTime m_timestamp;
    int m_user = 0;
    GeneratorSource* m_numbers = nullptr;
    qint64 m_lastSnapshot = 0;
    std::unique_ptr<fb::Statement> m_master;
    std::unique_ptr<fb::Statement> m_detail;
};

} // namespace corvelane
