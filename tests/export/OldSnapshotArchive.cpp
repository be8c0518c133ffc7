#include "tests/export/OldSnapshotArchive.h"

#include "frame/Installation.h"
#include "platform/db/SchemaApplier.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/DatabaseQueries.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <stdexcept>

namespace corvelane::test {

ArchiveForTest::ArchiveForTest(Reach reach) : m_db(std::make_unique<fb::Attachment>()) {
    QString path = m_folder.file(QStringLiteral("archivio.fdb"));
    QString password = defaultDatabasePassword();
    if (reach == Reach::Server) {
        // Pid, milliseconds and an atomic counter together keep names distinct across processes
        // and across archives made in the same millisecond.
        static QAtomicInt sequence;
        m_serverFile = FirebirdServer::dataFolder() + QStringLiteral("upgrade-%1-%2-%3.fdb")
                                                          .arg(QCoreApplication::applicationPid())
                                                          .arg(QDateTime::currentMSecsSinceEpoch())
                                                          .arg(sequence.fetchAndAddRelaxed(1));
        // The host prefix makes the attachment go through the server instead of opening the file
        // embedded.
        path = QStringLiteral("127.0.0.1:") + m_serverFile;
        password = FirebirdServer::password();
    }
    createOrUpgrade(*m_db, path, SchemaKind::MainArchive, QStringLiteral("SYSDBA"), password);
}

ArchiveForTest::~ArchiveForTest() {
    // Released first, so no attachment remains open on the database when its server file is
    // removed; embedded archives leave m_serverFile empty.
    m_db.reset();
    if (!m_serverFile.isEmpty())
        QFile::remove(m_serverFile);
}

void ArchiveForTest::execute(const QString& sql) {
    test::execute(*m_db, sql);
}

qint64 ArchiveForTest::scalar(const QString& sql) {
    return test::scalar(*m_db, sql);
}

void makeOldSnapshotLayout(fb::Attachment& db) {
    test::execute(db, QStringLiteral("DROP TABLE CORVELANE_COLLI_ORIG"));
    test::execute(db, QStringLiteral("DROP TABLE CORVELANE_ORIG"));
    QFile fixture(QStringLiteral(CORVELANE_SOURCE_DIR "/tests/data/snapshots-old.sql"));
    if (!fixture.open(QIODevice::ReadOnly))
        throw std::runtime_error("fixture missing: snapshots-old.sql");
    fb::SchemaApplier(db).apply(QString::fromUtf8(fixture.readAll()));

    fb::Transaction t(db);
    fb::Statement master(
        t, "INSERT INTO CORVELANE_ORIG (ID, CORVELANE_NAME, PROG_NR) VALUES (:ID, 'F-OLD', :PROG)");
    // Masters are inserted out of ID order, each with PROG ten times its ID: 50, 20, 90.
    for (int id : {5, 2, 9})
        master.set("ID", id).set("PROG", id * 10).execute();
    fb::Statement carton(t, "INSERT INTO CORVELANE_COLLI_ORIG (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA) "
                            "VALUES (:ID, :P, :BARCODE)");
    carton.set("ID", 5).set("P", 1).set("BARCODE", "5-1").execute();
    carton.set("ID", 5).set("P", 2).set("BARCODE", "5-2").execute();
    carton.set("ID", 2).set("P", 1).set("BARCODE", "2-1").execute();
    // No master has ID 4, so this carton is the orphan.
    carton.set("ID", 4).set("P", 1).set("BARCODE", "orfano").execute();
    t.commit();
    // Restarted after the commit, above every inserted ID.
    test::execute(db, QStringLiteral("ALTER SEQUENCE ID_SNAPSHOT_COUNTER RESTART WITH 100"));
}

} // namespace corvelane::test
