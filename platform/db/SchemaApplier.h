#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace corvelane::fb {

class Attachment;

// Brings a database up to a DDL script, idempotently: run it on a new database or again on
// one made by an older script and only what is missing is created.
//
// The script holds statements ended by ";" of these kinds:
//   CREATE TABLE t (...)             created when missing; when present, each column of the
//                                    list that the table lacks is added (constraints inside
//                                    the list are only applied on creation)
//   CREATE GENERATOR g / SEQUENCE g  created when missing
//   CREATE [UNIQUE] [DESC] INDEX i   created when missing
//   ALTER TABLE t ADD CONSTRAINT c   added when missing
// Each statement runs and commits in its own transaction. Anything else is refused, so that
// a script can never silently do something that is not repeatable.
class SchemaApplier {
public:
    explicit SchemaApplier(Attachment& attachment) : m_attachment(attachment) {}

    void apply(const QString& script);

    // The script's statements, without comments, as they would be run.
    static QStringList split(const QString& script);

private:
    bool exists(const char* sql, const QString& name, const QString& second = {});
    QSet<QString> columnsOf(const QString& table);
    void run(const QString& sql);

    Attachment& m_attachment;
};

} // namespace corvelane::fb
