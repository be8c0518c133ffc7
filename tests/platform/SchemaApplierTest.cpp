/*
 * Checks that SchemaApplier can run the same Firebird script on an attachment more than once. A
 * later script that redeclares a table must bring the existing table up to date while keeping its
 * rows. A script that drops a table must make apply throw fb::Error.
 */
#include "platform/db/Attachment.h"
#include "platform/db/SchemaApplier.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/Databases.h"

#include <gtest/gtest.h>

using namespace corvelane;

TEST(SchemaApplier, AppliesOnceAndAddsWhatANewerScriptDeclares) {
    test::TestFolder folder;
    fb::Attachment db;
    db.create(folder.file(QStringLiteral("s.fdb")).toStdString(), {"SYSDBA", "x"});
    // The comment line between the two statements contains a semicolon, and the script must still
    // split into exactly its two statements around it.
    const QString v1 = QStringLiteral("CREATE TABLE A (ID INTEGER NOT NULL, NAME VARCHAR(10), "
                                      "CONSTRAINT PK_A PRIMARY KEY (ID));\n-- a comment; with a semicolon\n"
                                      "CREATE GENERATOR G_A;");
    fb::SchemaApplier(db).apply(v1);
    // A second apply of the same script must do nothing rather than fail on objects that already
    // exist.
    fb::SchemaApplier(db).apply(v1);
    {
        fb::Transaction t(db);
        fb::Statement insert(t, "INSERT INTO A (ID, NAME) VALUES (GEN_ID(G_A, 1), 'x')");
        insert.execute();
        t.commit();
    }
    // v2 repeats CREATE TABLE A with two more columns, so applying it must add NOTE and ROW_NUMBER
    // to the existing table; the index and the unique constraint are new objects.
    const QString v2 = v1 + QStringLiteral("\nCREATE TABLE A (ID INTEGER NOT NULL, NAME VARCHAR(10), "
                                           "NOTE VARCHAR(20) DEFAULT 'n', \"ROW_NUMBER\" INTEGER, "
                                           "CONSTRAINT PK_A PRIMARY KEY (ID));\n"
                                           "CREATE INDEX IDX_A_NAME ON A (NAME);\n"
                                           "ALTER TABLE A ADD CONSTRAINT UQ_A_NOTE UNIQUE (ID, NOTE);");
    fb::SchemaApplier(db).apply(v2);
    // Applied again: the quoted (reserved) column name is recognised as present.
    fb::SchemaApplier(db).apply(v2);
    fb::Transaction t(db);
    fb::Statement q(t, "SELECT ID, NAME, NOTE FROM A");
    q.execute();
    ASSERT_TRUE(q.fetch());
    // The row inserted before v2 still holds ID 1 from the generator and its NAME, so the upgrade
    // kept the table's data.
    EXPECT_EQ(q.integer(0), 1);
    EXPECT_EQ(q.text(1), QStringLiteral("x"));

    EXPECT_THROW(fb::SchemaApplier(db).apply(QStringLiteral("DROP TABLE A;")), fb::Error);
}
