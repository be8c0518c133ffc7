/*
 * Checks the built-in list of 128 Replica fields: one per position of the shipment file, in order,
 * each alias prefixed by its two-digit position. Also checks the memo form of that list, with one
 * "expression AS 'alias'" item per line, from which aliases() reads the aliases back.
 */
#include "replica/ReplicaFieldList.h"

#include <gtest/gtest.h>

using namespace corvelane;

TEST(ReplicaFieldList, OneAliasPerPositionOfTheShipmentFileInItsOrder) {
    const auto fields = ReplicaFieldList::fields();
    ASSERT_EQ(fields.size(), 128u);
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(fields[i].position, i + 1);
        // The position is padded to two digits with "0": 7 gives "07_", while 119 stays "119_".
        const QString prefix = QStringLiteral("%1_").arg(i + 1, 2, 10, QLatin1Char('0'));
        EXPECT_TRUE(QString::fromLatin1(fields[i].alias).startsWith(prefix)) << fields[i].alias;
    }
    // The aliases the Import from Replica relies on, at their positions.
    const QStringList aliases =
        ReplicaFieldList::aliases(ReplicaFieldList::forMemo(ReplicaFieldList::builtIn()));
    ASSERT_EQ(aliases.size(), 128);
    const std::pair<int, const char*> relied[] = {{1, "01_FileNumber"},
                                                  {2, "02_Date"},
                                                  {3, "03_ShipmentNO"},
                                                  {9, "09_Barcode"},
                                                  {27, "27_ShipDate"},
                                                  {71, "71_Info3M"},
                                                  {119, "119_FileNumber01Replica"}};
    for (const auto& [position, alias] : relied)
        EXPECT_EQ(aliases[position - 1], QLatin1String(alias));
    // Index 70 is position 71 and index 118 is position 119; these are the expressions behind
    // those aliases.
    EXPECT_EQ(QLatin1String(fields[70].expression), QLatin1String("cu2_idspedizione"));
    EXPECT_EQ(QLatin1String(fields[118].expression), QLatin1String("cu2_IdDateTime"));
}

TEST(ReplicaFieldList, TheMemoHasOneItemPerLineAndKeepsTheQuotesOfTheAliases) {
    const QString memo = ReplicaFieldList::forMemo(ReplicaFieldList::builtIn());
    const QStringList lines = memo.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 128);
    // Items end with "," before the line feed, except the last.
    EXPECT_EQ(lines[0], QStringLiteral("cu2_IdDateTime AS '01_FileNumber',"));
    EXPECT_EQ(lines[6], QStringLiteral("NULL AS '07_Ass',"));
    EXPECT_EQ(lines[127], QStringLiteral("cu2_codsoc AS '128_CodSocReplica'"));
    // As the store keeps it, with acute accents, the aliases read the same.
    QString stored = memo;
    // The quotes are replaced with U+00B4, the acute accent; aliases() must read the same names
    // either way.
    stored.replace(QLatin1Char('\''), QChar(0x00B4));
    EXPECT_EQ(ReplicaFieldList::aliases(stored), ReplicaFieldList::aliases(memo));
}
