#pragma once

#include "platform/db/Attachment.h"
#include "tests/support/Databases.h"
#include "tests/support/PrintTo.h"

#include <QString>

#include <memory>
#include <ostream>

namespace corvelane::test {

// Where an upgrade test's main archive lives: a file opened embedded, or a database of the
// Firebird server on 127.0.0.1 reached through the server.
enum class Reach { Embedded, Server };
inline void PrintTo(Reach reach, std::ostream* out) {
    *out << (reach == Reach::Embedded ? "embedded" : "server");
}

// A main archive for one test, created with the current layout.
class ArchiveForTest {
public:
    explicit ArchiveForTest(Reach reach);
    ~ArchiveForTest();

    fb::Attachment& db() { return *m_db; }
    // Disconnects, so that another attachment may change the layout alone.
    void disconnect() { m_db->disconnect(); }

    void execute(const QString& sql);
    qint64 scalar(const QString& sql);

private:
    TestFolder m_folder;
    QString m_serverFile;
    std::unique_ptr<fb::Attachment> m_db;
};

// Replaces the snapshot tables of a main archive with the layout older archives carry
// (tests/data/snapshots-old.sql) and fills them: masters 5, 2 and 9 (9 without cartons),
// cartons of 5 and 2 and one carton whose master is missing; ID_SNAPSHOT_COUNTER at 100.
void makeOldSnapshotLayout(fb::Attachment& db);

} // namespace corvelane::test
