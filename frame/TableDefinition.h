#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace corvelane {

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// One column as the system tables describe it.
struct TIBFieldDef {
    // Field kinds by RDB$FIELD_TYPE.
    enum Kind : short {
        Other = 0,
        SmallInt = 1,
        Integer = 2,
        Float = 3,
        Date = 4,
        Time = 5,
        Char = 6,
        BigIntOrNumeric = 7,
        Double = 8,
        Timestamp = 9,
        VarChar = 10,
        Blob = 11,
        DecimalKind = 12,
    };

    QString name;
    short kind = Other;
    short characterLength = 0;
    short precision = 0;
    short scale = 0; // always non-negative

    static short kindOf(int systemType, int subType);
};

using TIBFieldDefs = std::vector<std::unique_ptr<TIBFieldDef>>;

// A table's columns in position order, and its primary-key columns (the same objects).
class TIBTableDef {
public:
    QString tableName;
    TIBFieldDefs fields;
    std::vector<const TIBFieldDef*> keyFields;

    // Nothing when the table has no columns (or does not exist).
    static std::unique_ptr<TIBTableDef> read(fb::Attachment& database, const QString& table,
                                             fb::Transaction& transaction);
    const TIBFieldDef* field(const QString& name) const;
};

} // namespace corvelane
