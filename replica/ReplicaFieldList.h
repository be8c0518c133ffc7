#pragma once

#include <QString>
#include <QStringList>

#include <span>
#include <vector>

namespace corvelane {

// One item of the built-in field list: the Replica view's expression for a position of the
// shipment file and the alias the Replica file carries it under.
struct ReplicaField {
    int position;           // 1..128, the field of the shipment file
    const char* alias;      // "01_FileNumber"
    const char* expression; // a column of the Replica view, or NULL where it has none
};

// One line of the documentation of the fields sent to Replica.
struct ReplicaMapRow {
    QString replicaName;
    QString corvelaneName;
    QString type;
    QString length;
    QString table;
    QString column;
};

// The field list of the Import from Replica (parameter ParametroCampiReplica): the SELECT list
// of the Replica shipment view, one "expression AS 'alias'" per position of the shipment file
// from 01 through 128, in the file's order, because the acquisition of Replica files reads
// them by position. The store keeps apostrophes as "´"; the Import from Replica turns them
// back into the quotes of the aliases.
class ReplicaFieldList {
public:
    static constexpr int Count = 128;

    static std::span<const ReplicaField> fields();

    // The built-in list on one line, items separated by ", ".
    static QString builtIn();
    // A list as the settings form's memo shows it: a line break after each ",".
    static QString forMemo(const QString& list);
    // The aliases of a list, in order: each line's text after its first " AS ", without
    // apostrophes, acute accents or commas, trimmed.
    static QStringList aliases(const QString& memo);

    // The text of "Mappa campi invio a Replica": the master fields, then the detail fields,
    // each under its title and the six column headings, in columns separated by " | ".
    static QString fieldMapText(const std::vector<ReplicaMapRow>& master,
                                const std::vector<ReplicaMapRow>& detail);
};

} // namespace corvelane
