/*
 * Checks the text ReplicaFieldMap produces: a master section followed by a detail section, each
 * with a title and a heading row two lines below it. Under the headings come rows of six " |
 * "-separated cells, one per Replica alias. Each alias lands in the section matching the level
 * ShipmentFields gives its position, and carries that field's table and column.
 */
#include "replica/ReplicaFieldMap.h"
#include "intake/ShipmentFields.h"
#include "replica/ReplicaFieldList.h"

#include <gtest/gtest.h>

using namespace corvelane;

TEST(ReplicaFieldMap, ListsTheMasterFieldsThenTheDetailFieldsUnderTheSixHeadings) {
    const QStringList lines = ReplicaFieldMap::text().split(QStringLiteral("\r\n"));
    // The detail title splits the text: lines before it belong to the master section.
    const qsizetype detail = lines.indexOf(QStringLiteral("Campi di dettaglio (una riga per collo)"));
    ASSERT_GT(detail, 0);
    EXPECT_EQ(lines[0], QStringLiteral("Campi di testata (una riga per spedizione)"));
    const QString headings = lines[2];
    for (const char* heading :
         {"Nome Replica", "Nome Corvelane", "Tipo", "Lunghezza", "TabellaDBCRM", "Campo DB CRM"})
        EXPECT_TRUE(headings.contains(QLatin1String(heading))) << heading;
    EXPECT_EQ(lines[detail + 2], headings);

    // Matching the alias plus a space keeps one alias from matching a longer one that starts with
    // it.
    const auto rowOf = [&](const QString& alias) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(alias + QLatin1Char(' ')))
                return i;
        return qsizetype(-1);
    };
    int masterRows = 0, detailRows = 0;
    for (const ReplicaField& field : ReplicaFieldList::fields()) {
        const qsizetype row = rowOf(QLatin1String(field.alias));
        ASSERT_GT(row, 0) << field.alias;
        const ShipmentField& shipment = ShipmentFields::at(field.position);
        EXPECT_EQ(row < detail, shipment.level == FieldLevel::Master) << field.alias;
        (row < detail ? masterRows : detailRows)++;
        const QStringList cells = lines[row].split(QStringLiteral(" | "));
        ASSERT_EQ(cells.size(), 6);
        // The table cell is padded, so it is trimmed; the column cell is the last one and is
        // compared as is.
        EXPECT_EQ(cells[4].trimmed(), QLatin1String(shipment.table));
        EXPECT_EQ(cells[5], QLatin1String(shipment.column));
    }
    EXPECT_EQ(masterRows + detailRows, 128);
    // Cell 3 is the length, 20 for 01_FileNumber.
    EXPECT_EQ(lines[rowOf(QStringLiteral("01_FileNumber"))].split(QStringLiteral(" | "))[3].trimmed(),
              QStringLiteral("20"));
}
