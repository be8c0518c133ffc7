#pragma once

#include <QString>

namespace corvelane::fb {

// What a prepared statement says of one of its result columns, without fetching a row.
struct ColumnType {
    enum class Kind {
        SmallInt, // SMALLINT
        Integer,  // INTEGER
        BigInt,   // BIGINT
        Fixed,    // NUMERIC or DECIMAL with decimals (scale)
        Float,    // FLOAT, DOUBLE PRECISION
        Date,     // DATE
        Text,     // CHAR, VARCHAR (characters)
        Blob,     // BLOB of any subtype
        Other,    // TIME, TIMESTAMP, BOOLEAN...
    };

    Kind kind = Kind::Other;
    // Text: the declared size in characters, whatever the character set.
    int characters = 0;
    // Fixed: the digits after the decimal point.
    int scale = 0;
    // The column's name as the database stores it (letter case kept).
    QString name;
};

} // namespace corvelane::fb
