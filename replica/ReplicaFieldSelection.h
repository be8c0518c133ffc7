#pragma once

#include "replica/ReplicaDialect.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace corvelane {

// The field list of the Import from Replica as the settings hold it (ParametroCampiReplica):
// one "expression AS alias" a line, optionally followed by a comma, apostrophes stored as
// "´". The aliases name the columns of the preview and of the Replica file, in order.
//
// An alias is what follows the last " AS " of its line (in any case: an expression may
// hold "CAST(x AS ...)"), without its quotes, brackets and commas. The select list is
// written again from the items, each alias quoted the server's way, so that a list written
// for SQL Server ('alias') also stands on the other servers.
class ReplicaFieldSelection {
public:
    struct Item {
        QString expression;
        QString alias;
    };

    // Reads the stored text. Blank lines before the first item and after the last are
    // ignored; a blank line between items, or a line without " AS ", an expression or an
    // alias, makes the list invalid (invalidLine() tells which, from 1).
    static ReplicaFieldSelection fromSetting(const QString& stored);

    bool isValid() const { return m_invalidLine == 0 && !m_items.empty(); }
    int invalidLine() const { return m_invalidLine; }
    const std::vector<Item>& items() const { return m_items; }
    QStringList aliases() const;
    // The position of an alias among the columns, -1 when the list has none.
    int indexOf(const QString& alias) const;
    // "expression AS alias, ..." for the server.
    QString selectList(const ReplicaDialect& dialect) const;

private:
    std::vector<Item> m_items;
    int m_invalidLine = 0;
};

} // namespace corvelane
