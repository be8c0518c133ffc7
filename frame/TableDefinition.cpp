/*
 * Reads one table's column definitions from the database's system tables (RDB$RELATION_FIELDS
 * joined to RDB$FIELDS) into a TIBTableDef. read runs a single query ordered by field position and
 * turns each row into a TIBFieldDef, with its kind from kindOf. It also records which columns are
 * segments of the primary-key index. keyFields holds raw pointers to objects owned by fields, so
 * they live exactly as long as the definition. field() then looks columns up by name.
 */
#include "frame/TableDefinition.h"

#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <cstdlib>

namespace corvelane {

// Maps a system-table field type code, plus sub-type, to a Kind, and any code not listed gives
// Other. Only code 16 looks at the sub-type: (16, 2) gives DecimalKind, while (16, 0) or (16, 1)
// gives BigIntOrNumeric.
short TIBFieldDef::kindOf(int systemType, int subType) {
    switch (systemType) {
    case 7:
        return SmallInt;
    case 8:
        return Integer;
    case 10:
        return Float;
    case 12:
        return Date;
    case 13:
        return Time;
    case 14:
        return Char;
    case 16:
        return subType == 2 ? DecimalKind : BigIntOrNumeric;
    case 27:
        return Double;
    case 35:
        return Timestamp;
    case 37:
        return VarChar;
    case 261:
        return Blob;
    default:
        return Other;
    }
}

// The attachment argument is not used; the query runs entirely inside the caller's transaction.
// ISKEY comes from a LEFT JOIN against the primary-key index segments of the same table, so it is
// 1 for a key column and 0 for every other column.
std::unique_ptr<TIBTableDef> TIBTableDef::read(fb::Attachment&, const QString& table, fb::Transaction& transaction) {
    fb::Statement query(transaction,
                        "SELECT TRIM(RF.RDB$FIELD_NAME) AS NAME, F.RDB$FIELD_TYPE AS FTYPE, "
                        "F.RDB$FIELD_SUB_TYPE AS SUBTYPE, F.RDB$CHARACTER_LENGTH AS CHARLEN, "
                        "F.RDB$FIELD_PRECISION AS FPRECISION, F.RDB$FIELD_SCALE AS FSCALE, "
                        "IIF(K.RDB$FIELD_NAME IS NULL, 0, 1) AS ISKEY "
                        "FROM RDB$RELATION_FIELDS RF "
                        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                        "LEFT JOIN (SELECT S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS C "
                        "  JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                        "  WHERE C.RDB$RELATION_NAME = :TABELLA AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY') K "
                        "  ON K.RDB$FIELD_NAME = RF.RDB$FIELD_NAME "
                        "WHERE RF.RDB$RELATION_NAME = :TABELLA "
                        "ORDER BY RF.RDB$FIELD_POSITION");
    // The one parameter filters both the key subquery and the outer column list.
    query.set("TABELLA", table);
    query.execute();
    auto definition = std::make_unique<TIBTableDef>();
    definition->tableName = table;
    while (query.fetch()) {
        auto field = std::make_unique<TIBFieldDef>();
        field->name = query.text("NAME");
        // The codes arrive as 64-bit integers and are narrowed to int before classification.
        field->kind = TIBFieldDef::kindOf(int(query.integer("FTYPE")), int(query.integer("SUBTYPE")));
        field->characterLength = short(query.integer("CHARLEN"));
        field->precision = short(query.integer("FPRECISION"));
        // The system tables store the scale as zero or negative, so abs makes it a count of
        // decimals. For example, -2 becomes 2, which keeps the field's non-negative rule.
        field->scale = short(std::abs(query.integer("FSCALE")));
        // The raw pointer is taken before the move below, because after std::move the unique_ptr
        // is empty. The object it points to does not move.
        if (query.integer("ISKEY"))
            definition->keyFields.push_back(field.get());
        definition->fields.push_back(std::move(field));
    }
    // A table that does not exist yields no rows, so it gets nullptr rather than an empty
    // definition.
    if (definition->fields.empty())
        return nullptr;
    return definition;
}

// Linear search that compares names without regard to case and returns the first match, or nullptr
// when none matches.
const TIBFieldDef* TIBTableDef::field(const QString& name) const {
    for (const auto& f : fields)
        if (f->name.compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

} // namespace corvelane
