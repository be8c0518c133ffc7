/*
 * Checks the shipment field table against itself, against the columns the main archive schema
 * creates and against the help page printed from it. Two helpers write a field's expected column
 * type and a read column's actual type in the same notation, so a failed comparison shows both
 * sides. The second test creates a database and reads all three table definitions in one
 * transaction.
 */
#include "intake/ShipmentFields.h"
#include "frame/TableDefinition.h"
#include "platform/db/Transaction.h"
#include "tests/support/Databases.h"

#include <gtest/gtest.h>

#include <set>

using namespace corvelane;

namespace {

// The column type a field's kind and limit call for, as "VARCHAR(20)", "NUMERIC(15,2)"...
QString expectedType(const ShipmentField& field) {
    // A text field with limit 0 has no cap and maps to a blob, so field 28 expects "BLOB TEXT";
    // for a decimal the limit is the scale, so limit 2 gives "NUMERIC(15,2)".
    switch (field.kind) {
    case FieldKind::Text:
        return field.limit > 0 ? QStringLiteral("VARCHAR(%1)").arg(field.limit) : QStringLiteral("BLOB TEXT");
    case FieldKind::Integer:
        return QStringLiteral("INTEGER");
    case FieldKind::Decimal:
        return QStringLiteral("NUMERIC(15,%1)").arg(field.limit);
    case FieldKind::Date:
        return QStringLiteral("DATE");
    case FieldKind::DateTime:
        return QStringLiteral("TIMESTAMP");
    case FieldKind::Flag:
        return QStringLiteral("SMALLINT");
    }
    return {};
}

// Writes a column read from the database in the notation expectedType uses, e.g. a VARCHAR of 20
// characters as "VARCHAR(20)".
QString actualType(const TIBFieldDef& column) {
    switch (column.kind) {
    case TIBFieldDef::VarChar:
        return QStringLiteral("VARCHAR(%1)").arg(column.characterLength);
    case TIBFieldDef::Blob:
        return QStringLiteral("BLOB TEXT");
    case TIBFieldDef::Integer:
        return QStringLiteral("INTEGER");
    case TIBFieldDef::BigIntOrNumeric:
        return QStringLiteral("NUMERIC(%1,%2)").arg(column.precision).arg(column.scale);
    case TIBFieldDef::Date:
        return QStringLiteral("DATE");
    case TIBFieldDef::Timestamp:
        return QStringLiteral("TIMESTAMP");
    case TIBFieldDef::SmallInt:
        return QStringLiteral("SMALLINT");
    default:
        // Any other kind shows its raw number, which matches no expected type, so the comparison
        // fails and names it.
        return QStringLiteral("kind %1").arg(column.kind);
    }
}

} // namespace

TEST(ShipmentFields, TableIsCompleteAndConsistent) {
    const auto fields = ShipmentFields::all();
    // Positions run from 1 to Count with no gap: each entry's position equals its index plus one,
    // and at() must return that very entry, not another object.
    ASSERT_EQ(fields.size(), size_t(ShipmentFields::Count));
    std::set<QString> columns;
    for (size_t i = 0; i < fields.size(); ++i) {
        const ShipmentField& field = fields[i];
        SCOPED_TRACE(field.position);
        EXPECT_EQ(field.position, int(i) + 1);
        EXPECT_EQ(&ShipmentFields::at(field.position), &field);
        // Master fields belong to CORVELANE, every other level to CORVELANE_COLLI.
        EXPECT_STREQ(field.table, field.level == FieldLevel::Master ? "CORVELANE" : "CORVELANE_COLLI");
        // insert reports false in second when the name is already in the set, so a column shared
        // by two fields fails here.
        EXPECT_TRUE(columns.insert(QString::fromLatin1(field.column)).second) << "column used twice";
        if (field.kind == FieldKind::Text) {
            EXPECT_STRNE(field.overLengthLabel, "");
        }
        if (field.kind == FieldKind::Decimal) {
            EXPECT_TRUE(field.limit == 2 || field.limit == 3);
        }
    }
    // The limits the pre-load enforces, where the help text says otherwise.
    EXPECT_EQ(ShipmentFields::at(9).limit, 30);
    // Field 9 is cut at 30 characters while its help type still says 15, so help text and limit
    // are separate values.
    EXPECT_STREQ(ShipmentFields::at(9).helpType, "Alfanumerico (15 car.)");
    EXPECT_EQ(ShipmentFields::at(89).limit, 30);
    EXPECT_EQ(ShipmentFields::at(28).limit, 0);
    // Position 135 is one past the last entry, so at() checks its range and throws.
    EXPECT_THROW(ShipmentFields::at(135), std::out_of_range);
}

// Every field has its column, of the type its kind and limit call for, in its own table and in
// the pre-load table; the pre-load table has nothing else but its session and line counter.
TEST(ShipmentFields, ColumnsMatchTheMainArchiveSchema) {
    test::TestFolder folder;
    const QString path = folder.file(QStringLiteral("archivio.fdb"));
    test::createDatabase(path, SchemaKind::MainArchive);
    auto database = test::openDatabase(path);
    fb::Transaction transaction(*database);
    // ASSERT_TRUE below stops the test if any table is absent, because the loop dereferences all
    // three.
    const auto shipments = TIBTableDef::read(*database, QStringLiteral("CORVELANE"), transaction);
    const auto cartons = TIBTableDef::read(*database, QStringLiteral("CORVELANE_COLLI"), transaction);
    const auto preload = TIBTableDef::read(*database, QStringLiteral("CORVELANE_PRELOAD"), transaction);
    ASSERT_TRUE(shipments && cartons && preload);

    for (const ShipmentField& field : ShipmentFields::all()) {
        SCOPED_TRACE(field.qualifiedColumn().toStdString());
        const auto& own = field.level == FieldLevel::Master ? shipments : cartons;
        const QString column = QString::fromLatin1(field.column);
        const TIBFieldDef* inTable = own->field(column);
        const TIBFieldDef* inPreload = preload->field(column);
        ASSERT_TRUE(inTable);
        ASSERT_TRUE(inPreload);
        EXPECT_EQ(actualType(*inTable), expectedType(field));
        EXPECT_EQ(actualType(*inPreload), expectedType(field));
    }
    // The two extra columns are checked by index, so they must precede every field column.
    ASSERT_EQ(preload->fields.size(), size_t(ShipmentFields::Count) + 2);
    EXPECT_EQ(preload->fields[0]->name, QStringLiteral("IDSESSIONE_PRELOAD"));
    EXPECT_EQ(preload->fields[1]->name, QStringLiteral("ID"));
    EXPECT_EQ(shipments->fields[0]->name, QStringLiteral("ID"));
    EXPECT_EQ(cartons->fields[0]->name, QStringLiteral("ID_PRATICA"));
    // Columns CORVELANE must have besides the ones the loop matched.
    for (const char* extra : {"CODICECLIENTE", "QUANTITY_SHIPPED_CARTOON", "GROSS_WEIGHT", "VOLUME",
                              "GOODS_VALUES", "DEFINIZIONEINIZIALE", "TIPOINCASSO", "CODICEINTESTATARIO"})
        EXPECT_TRUE(shipments->field(QString::fromLatin1(extra))) << extra;
    EXPECT_TRUE(cartons->field(QStringLiteral("PROGRESSIVO")));
}

TEST(ShipmentFields, HelpPageLinesHaveFixedColumns) {
    // Each help line is position, name, help type and level padded to fixed widths, then
    // TABLE.COLUMN; positions below 10 get a leading zero, and field 18 adds its separator note
    // after the column.
    EXPECT_EQ(ShipmentFields::helpLine(ShipmentFields::at(1)),
              QStringLiteral("01   | File Number                    | Alfanumerico (20 car.)  | MASTER  | "
                             "CORVELANE.CORVELANE_NAME"));
    EXPECT_EQ(ShipmentFields::helpLine(ShipmentFields::at(9)),
              QStringLiteral("09   | Barcode                        | Alfanumerico (15 car.)  | DETAIL  | "
                             "CORVELANE_COLLI.CODICE10_ORSETA"));
    EXPECT_EQ(ShipmentFields::helpLine(ShipmentFields::at(18)),
              QStringLiteral("18   | eMail1                         | Alfanumerico (128 car.) | MASTER  | "
                             "CORVELANE.E_MAIL (\",\" come separatore)"));
    EXPECT_EQ(ShipmentFields::helpLine(ShipmentFields::at(121)),
              QStringLiteral("121  | QtaPrelev1CodartdentroUDSRep   | Intero                  | DETAIL  | "
                             "CORVELANE_COLLI.QTAPRELEV1CODARTDENTROUDSREP"));

    const QStringList page = ShipmentFields::helpPage();
    // Four heading lines (title, blank, column header, underline) and then one line per field.
    ASSERT_EQ(page.size(), 4 + ShipmentFields::Count);
    EXPECT_EQ(page[0], QStringLiteral("Il tracciato riconosciuto dalla procedura è il seguente:"));
    EXPECT_EQ(page[1], QString());
    EXPECT_EQ(page[2],
              QStringLiteral("Pos | Nome                           | Tipo                    | Mast/Det| "
                             "Campo fisico nel Database"));
    // The underline is the header with every character but "|" turned into "_", so the bars line
    // up.
    EXPECT_EQ(page[3].size(), page[2].size());
    for (qsizetype i = 0; i < page[2].size(); ++i)
        EXPECT_EQ(page[3][i], page[2][i] == QLatin1Char('|') ? QLatin1Char('|') : QLatin1Char('_'));
    EXPECT_EQ(page[4], ShipmentFields::helpLine(ShipmentFields::at(1)));
    // The page ends with position 134, the last entry, consistent with at(135) being out of range.
    EXPECT_TRUE(page.last().startsWith(QStringLiteral("134  | CustVat ")));
}
