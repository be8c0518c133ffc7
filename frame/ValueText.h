#pragma once

#include "platform/db/Statement.h"

#include <QString>

#include <vector>

namespace corvelane {

// The text form of database values, as the module writes them into files and compares them:
// empty for NULL; integers as their digits; decimals with the module's decimal separator,
// no thousands separator and no trailing zeros ("12,5", "3", "-0,25"); dates "dd/MM/yyyy";
// timestamps "dd/MM/yyyy hh:mm:ss"; times "hh:mm:ss"; booleans "1"/"0"; text and memos as
// stored.
//
// The kinds of a statement's columns are read once, so a loop over many rows costs no
// more than reading the values:
//
//     ValueText text(select);
//     while (select.fetch())
//         for (int i = 0; i < text.columnCount(); ++i)
//             out << text(i) << ';';
class ValueText {
public:
    explicit ValueText(fb::Statement& statement);

    int columnCount() const { return int(m_kinds.size()); }
    QString operator()(int column) const;

    // The same rules for a value already read.
    static QString decimal(const Decimal& value);
    static QString number(double value);

private:
    fb::Statement& m_statement;
    std::vector<fb::Statement::ColumnDescription::Kind> m_kinds;
};

} // namespace corvelane
