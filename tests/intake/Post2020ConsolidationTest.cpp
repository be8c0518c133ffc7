/*
 * Tests Post2020Consolidation by writing shipment lines to a Windows-1252 file with CRLF line
 * ends, running a consolidation built from the fixture's depositor, and checking the findings and
 * the per-shipment and per-carton figures it produces. The fixture's consolidate rewrites the same
 * file and replaces the consolidation on every call, so findings() and figures() read afterwards
 * belong to the last run. Tests change depositor settings such as tares or the Requested Pairs
 * mode before calling consolidate. Input values are written with ',' as the decimal separator,
 * while expected values are parsed with '.'.
 */
#include "intake/Post2020Consolidation.h"
#include "frame/Formats.h"
#include "intake/ShipmentFields.h"
#include "platform/text/Windows1252.h"
#include "tests/support/Databases.h"
#include "tests/support/PrintTo.h"
#include "tests/support/ShipmentLines.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>

using namespace corvelane;

namespace {

using test::Fields;

// A line of shipment `shipment` with `fields`.
Fields line(const char* shipment, const Fields& fields) {
    // Every line starts with field 1 and field 3 set. An entry of `fields` at the same position
    // replaces it, because operator[] assigns over the default.
    Fields result{{1, "F2024"}, {3, QString::fromLatin1(shipment)}};
    for (const auto& [position, value] : fields)
        result[position] = value;
    return result;
}

// Parses expected values with '.' as the separator. The optional it returns compares directly with
// the optional figures, so decimal("5") matches a carton weight of 5.
std::optional<Decimal> decimal(const char* text) {
    return Decimal::parse(QString::fromLatin1(text), QLatin1Char('.'));
}

class Post2020Test : public ::testing::Test {
protected:
    // Module formats are applied before any value is read or written. Every test starts from the
    // post2020 standard on top of the default depositor settings.
    Post2020Test() {
        Formats::applyModuleFormats();
        depositor.standardCorvelane = QStringLiteral("post2020");
    }

    // Consolidates a file of `lines`.
    bool consolidate(const std::vector<Fields>& lines) {
        // The same file name is used on every call. Truncate drops the previous run's lines, so
        // only `lines` are consolidated.
        const QString path = folder.file(QStringLiteral("integrato.csv"));
        QFile file(path);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns bool.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const Fields& l : lines)
            file.write(text::toWindows1252(test::shipmentLineText(l) + QStringLiteral("\r\n")));
        file.close();
        // A fresh consolidation on each call keeps findings from piling up across runs. References
        // obtained earlier through shipment() or carton() stop being valid at this point.
        consolidation = std::make_unique<Post2020Consolidation>(depositor);
        // The tests expect false whenever a run produces findings, and true when it produces none.
        return consolidation->run(path, false);
    }
    // at() throws std::out_of_range when the run produced fewer shipments than the index asks for.
    Post2020Shipment& shipment(std::size_t i = 0) { return consolidation->figures().shipments.at(i); }
    Post2020Carton& carton(std::size_t c, std::size_t s = 0) { return shipment(s).cartons.at(c); }

    test::TestFolder folder;
    DepositorSettings depositor;
    std::unique_ptr<Post2020Consolidation> consolidation;
};

// Master figures must be the same on every line, carton figures on all lines or none; each
// finding once per shipment and field.
TEST_F(Post2020Test, HomogeneityAndPresence) {
    // The first line carries 10,00 and the other two carry 12,00. Only one homogeneity finding
    // appears for field 45, even though two lines differ from the first.
    EXPECT_FALSE(consolidate({line("7", {{45, "10,00"}, {10, "1"}}), line("7", {{45, "12,00"}, {10, "1"}}),
                              line("7", {{45, "12,00"}, {10, "1"}})}));
    EXPECT_EQ(consolidation->findings(),
              QStringList{
                  QStringLiteral("Il dato TOT_WEIGHT_SHIPM [45] non è omogeneo nelle sue varie ricorrenze a "
                                 "parità di Shipment No [03] \"7\"")});

    // Shipment 8 has field 75 on one line of two, so its presence is reported. Shipment 9 repeats
    // 62 = 2 on both lines, which is homogeneous and gives no finding.
    EXPECT_FALSE(consolidate(
        {line("8", {{75, "1,50"}}), line("8", {}), line("9", {{62, "2"}}), line("9", {{62, "2"}})}));
    EXPECT_EQ(consolidation->findings(),
              QStringList{QStringLiteral(
                  "Il dato CRT NET WEIGHT [75] è valorizzato a volte sì e a volte no nelle sue "
                  "varie ricorrenze a parità di Shipment No [03] \"8\"")});
    // Findings do not stop the figures from being built: both shipments 8 and 9 are still there.
    EXPECT_EQ(consolidation->figures().shipments.size(), 2u);
}

TEST_F(Post2020Test, QuantitiesOfZeroCountAsOneCarton) {
    // Each zero quantity counts as one carton, so the total is 1 + 1 + 2 = 4.
    EXPECT_TRUE(consolidate({line("7", {{10, "0"}}), line("7", {{10, "0"}}), line("7", {{10, "2"}})}));
    EXPECT_EQ(shipment().totalQuantity, 4);
    EXPECT_EQ(carton(0).quantity, 0); // as the line carries it: the writing stage makes it 1

    // Both shipments declare Tot. Q.ty 3 against a quantity sum of 2, yet only shipment 7 appears
    // in the findings.
    EXPECT_FALSE(consolidate({line("7", {{10, "2"}, {31, "3"}}), line("8", {{10, "2"}, {31, "3"}})}));
    // Only the first shipment that fails a rule is reported.
    EXPECT_EQ(consolidation->findings(),
              QStringList{QStringLiteral(
                  "Tot. Q.ty shipment [31] è valorizzato ma non coincide con la somma totale di "
                  "Quantity [10] per Shipment No [03] \"7\"")});
}

// Weights and volumes: from the shipment totals, or from the depositor's tares.
TEST_F(Post2020Test, WeightAndVolumeDerivations) {
    // With these tares, a carton's gross exceeds its net by 0.5 − 0.3 = 0.2, and a pair's by 0.9 −
    // 0.8 = 0.1.
    depositor.crtxxNet = *decimal("0.300");
    depositor.crtxxGross = *decimal("0.500");
    depositor.crtxxVol = *decimal("0.040");
    depositor.pairxxNet = *decimal("0.800");
    depositor.pairxxGross = *decimal("0.900");
    depositor.pairxxVol = *decimal("0.004");
    {
        SCOPED_TRACE("a total weight over four cartons without carton weights");
        // A total weight of 20 spread over four cartons gives each carton a gross of 20 / 4 = 5
        // and a net of 5 − 0.2 = 4.8. With no total volume, each carton takes 0.04 and the total
        // is 4 × 0.04 = 0.16.
        EXPECT_TRUE(consolidate({line("7", {{45, "20,00"}}), line("7", {{45, "20,00"}}),
                                 line("7", {{45, "20,00"}}), line("7", {{45, "20,00"}})}));
        for (std::size_t c = 0; c < 4; ++c) {
            EXPECT_EQ(carton(c).grossWeight, decimal("5"));
            EXPECT_EQ(carton(c).netWeight, decimal("4.8")); // gross less the carton's tare difference
        }
        EXPECT_EQ(shipment().totalWeight, decimal("20"));
        // No total volume: each carton the carton figure, the total their sum.
        EXPECT_EQ(carton(0).volume, decimal("0.04"));
        EXPECT_EQ(shipment().totalVolume, decimal("0.16"));
    }
    {
        SCOPED_TRACE("a total weight divided by a quantity of 3, rounded to 2 decimals");
        // With Quantity 3: gross 10 / 3 = 3.333…, kept at 2 decimals as 3.33, and volume 1 / 3
        // kept at 3 decimals as 0.333.
        EXPECT_TRUE(consolidate({line("7", {{45, "10,00"}, {46, "1,00"}, {10, "3"}})}));
        EXPECT_EQ(carton(0).grossWeight, decimal("3.33"));
        EXPECT_EQ(carton(0).volume, decimal("0.333"));
    }
    {
        SCOPED_TRACE("no totals, no carton weights: the tares");
        EXPECT_TRUE(consolidate({line("7", {}), line("7", {{75, "2,00"}})}) == false); // presence differs
        // Two empty cartons take the carton tares, net 0.3 and gross 0.5, and the total weight is
        // 2 × 0.5 = 1.
        EXPECT_TRUE(consolidate({line("7", {}), line("7", {})}));
        EXPECT_EQ(carton(0).netWeight, decimal("0.3"));
        EXPECT_EQ(carton(0).grossWeight, decimal("0.5"));
        EXPECT_EQ(shipment().totalWeight, decimal("1"));
    }
    {
        SCOPED_TRACE("cartons with pairs take the pair tares, all three by the pairs");
        // Carton 0 with 12 pairs gets net 12 × 0.8 = 9.6, gross 12 × 0.9 = 10.8 and volume 12 ×
        // 0.004 = 0.048. Carton 1 with 10 pairs gets gross 9. Totals: weight 10.8 + 9 = 19.8 and
        // volume 0.048 + 0.04 = 0.088.
        EXPECT_TRUE(consolidate({line("7", {{60, "12"}}), line("7", {{60, "10"}})}));
        EXPECT_EQ(carton(0).netWeight, decimal("9.6"));
        EXPECT_EQ(carton(0).grossWeight, decimal("10.8"));
        EXPECT_EQ(carton(0).volume, decimal("0.048"));
        EXPECT_EQ(carton(1).grossWeight, decimal("9"));
        EXPECT_EQ(shipment().pairsMaster, 22);
        EXPECT_EQ(shipment().totalWeight, decimal("19.8"));
        EXPECT_EQ(shipment().totalVolume, decimal("0.09")); // 0.088 with the 2 decimals of TOT_VOL_SHIPM
    }
    {
        SCOPED_TRACE("net weights only: gross is net plus the difference, within the total");
        EXPECT_TRUE(
            consolidate({line("7", {{45, "5,00"}, {75, "2,00"}}), line("7", {{45, "5,00"}, {75, "2,00"}})}));
        EXPECT_EQ(carton(1).grossWeight, decimal("2.2"));
        EXPECT_FALSE(
            consolidate({line("7", {{45, "4,00"}, {75, "2,00"}}), line("7", {{45, "4,00"}, {75, "2,00"}})}));
        EXPECT_EQ(consolidation->findings(),
                  QStringList{QStringLiteral(
                      "CRT GROSS WEIGHT [76] non è valorizzato e la somma totale di CRT NET "
                      "WEIGHT [75]+XXDelTag è maggiore di TOT_WEIGHT_SHIPM [45] per Shipment No "
                      "[03] \"7\"")});
    }
    {
        SCOPED_TRACE("gross weights over the total, a total volume over the cartons'");
        // The gross sum 2 + 2 = 4 exceeds the total of 3, and the total volume 1.00 exceeds the
        // carton sum 0.400 + 0.400 = 0.8. Both findings are reported in that order.
        EXPECT_FALSE(consolidate({line("7", {{45, "3,00"}, {76, "2,00"}, {46, "1,00"}, {77, "0,400"}}),
                                  line("7", {{45, "3,00"}, {76, "2,00"}, {46, "1,00"}, {77, "0,400"}})}));
        EXPECT_EQ(
            consolidation->findings(),
            (QStringList{
                QStringLiteral("La somma totale di CRT GROSS WEIGHT [76] è maggiore di TOT_WEIGHT_SHIPM "
                               "[45] per Shipment No [03] \"7\""),
                QStringLiteral("TOT_VOL_SHIPM [46] è valorizzato ma è maggiore della somma totale di CRT "
                               "VOL [77] per Shipment No [03] \"7\"")}));
        // Without TOT_WEIGHT_SHIPM the total weight is the sum of the carton grosses, 2 + 1.5 =
        // 3.5.
        EXPECT_TRUE(consolidate({line("7", {{76, "2,00"}}), line("7", {{76, "1,50"}})}));
        EXPECT_EQ(shipment().totalWeight, decimal("3.5"));
    }
    {
        SCOPED_TRACE("a total quantity below 1 is never divided by");
        // A Tot. Q.ty of −2 leaves the per-carton gross and volume empty instead of dividing 10,00
        // and 1,00 by it.
        EXPECT_FALSE(consolidate({line("7", {{45, "10,00"}, {46, "1,00"}, {31, "-2"}})}));
        EXPECT_FALSE(carton(0).grossWeight.has_value());
        EXPECT_FALSE(carton(0).volume.has_value());
    }
}

// The Requested Pairs rules with the mode on and off.
TEST_F(Post2020Test, RequestedPairsMatrix) {
    // Shared opening of the four messages about the mode disagreeing with the fields given.
    const QString rp = QStringLiteral("La modalità Requested Pairs ");
    struct Case {
        const char* name;
        bool mode;
        std::vector<Fields> lines;
        QStringList findings;
    };
    const std::vector<Case> cases = {
        {"mode on, no TOTAL REQUESTED PAIRS",
         true,
         {line("7", {{73, "5"}})},
         {rp + "è attiva ma TOTAL REQUESTED PAIRS [74] non è valorizzato per Shipment No [03] \"7\""}},
        {"mode on, no REQUESTED PAIRS",
         true,
         {line("7", {{74, "5"}})},
         {rp + "è attiva ma REQUESTED PAIRS [73] non è valorizzato per Shipment No [03] \"7\"",
          "Modalità Requested Pairs attiva, dato CRT_ON_PLT [62] non presente mentre sono valorizzati "
          "Quantity[10] o "
          "Tot. Q.ty shipment [31], ma TOTAL REQUESTED PAIRS [74] non coincide con la somma totale di "
          "REQUESTED "
          "PAIRS [73] per Shipment No [03] \"7\""}},
        {"mode off, TOTAL REQUESTED PAIRS given",
         false,
         {line("7", {{74, "5"}})},
         {rp + "non è attiva ma TOTAL REQUESTED PAIRS [74] è valorizzato per Shipment No [03] \"7\""}},
        {"mode off, REQUESTED PAIRS given",
         false,
         {line("7", {{73, "5"}})},
         {rp + "non è attiva ma REQUESTED PAIRS [73] è valorizzato per Shipment No [03] \"7\""}},
        {"mode on, cartons on a pallet",
         true,
         {line("7", {{62, "1"}, {73, "5"}, {74, "5"}})},
         {"Modalità Requested Pairs attiva e dato CRT_ON_PLT [62] presente per Shipment No [03] \"7\""}},
        {"mode on, quantities without a pallet",
         true,
         {line("7", {{10, "1"}, {73, "5"}, {74, "5"}})},
         {"Modalità Requested Pairs attiva, dato CRT_ON_PLT [62] non presente mentre sono valorizzati "
          "Quantity[10] o "
          "Tot. Q.ty shipment [31] per Shipment No [03] \"7\""}},
        {"mode on, totals that agree",
         true,
         {line("7", {{73, "5"}, {74, "12"}}), line("7", {{73, "7"}, {74, "12"}})},
         {}},
        {"mode off, nothing requested", false, {line("7", {})}, {}},
    };
    // The same fixture and the same file are reused for every case; only the mode and the lines
    // change. consolidate must succeed exactly when a case expects no findings.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        depositor.abilitaRequestedPairs = c.mode ? 1 : 0;
        EXPECT_EQ(consolidate(c.lines), c.findings.isEmpty());
        EXPECT_EQ(consolidation->findings(), c.findings);
    }
    // The figures here are those of the last case in the table, where the mode is off and no total
    // is read.
    EXPECT_EQ(shipment().totalRequestedPairs, std::nullopt);
    depositor.abilitaRequestedPairs = 1;
    // The REQUESTED PAIRS values 5 + 7 = 12 agree with TOTAL REQUESTED PAIRS, so the run passes.
    // The two lines carry no Quantity, and each counts as one carton.
    ASSERT_TRUE(consolidate({line("7", {{73, "5"}, {74, "12"}}), line("7", {{73, "7"}, {74, "12"}})}));
    EXPECT_EQ(shipment().totalRequestedPairs, 12);
    EXPECT_EQ(shipment().totalQuantity, 2); // two cartons
}

} // namespace
