/*
 * Tests AcquisitionLine, which reads one line of a shipment file through ShipmentFileReader under
 * the given LineRules and reports problems through a memo callback. readLine writes each line as
 * the second line of a temporary file after a heading, so every memo entry names "Riga 2". It
 * gathers the parsed shipment number, quantity, cartons, two texts, the Cash value and the file
 * number into Read. The cases cover number parsing with and without the import checks, cutting of
 * over-long texts, and consignee codes, delivery terms and flags set by DepositorSettings.
 */
#include "intake/AcquisitionLine.h"

#include "intake/DepositorSettings.h"
#include "intake/ShipmentFileReader.h"
#include "tests/intake/WritingFixture.h"
#include "tests/support/Databases.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace corvelane;
using test::Fields;

namespace {

// What readLine collects from one parsed line, compared field by field in the tests.
struct Read {
    QStringList memo;
    std::optional<qint64> shipmentNo;
    qint64 quantity = 0;
    qint64 cartons = 0;
    QString text88, text91;
    qint64 flag36 = -1;
    QString fileNumber;
};

// Reads one line (as the second line of a file, after a heading) with the given rules.
Read readLine(const Fields& fields, const LineRules& rules) {
    test::TestFolder folder;
    const QString path = folder.file(QStringLiteral("file.csv"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("heading\r\n" + test::shipmentFileLine(fields) + "\r\n");
    file.close();
    ShipmentFileReader reader(path);
    // The heading is the file's first line; next() must then yield the data line, or the reads
    // below describe nothing.
    EXPECT_TRUE(reader.open(true));
    EXPECT_TRUE(reader.next());
    AcquisitionLine line(rules);
    Read read;
    // Each problem the line reports is appended to the memo in order, so tests compare whole
    // lists.
    line.read(reader, [&read](const QString& text) { read.memo << text; });
    read.shipmentNo = line.shipmentNo();
    read.quantity = line.quantity();
    read.cartons = line.cartons();
    read.text88 = line.text(AcquisitionLine::CustDeliveryCodeFull);
    read.text91 = line.text(AcquisitionLine::ErroriM);
    // std::get throws bad_variant_access if the Cash value is not held as a qint64.
    read.flag36 = std::get<qint64>(line.value(AcquisitionLine::Cash).value);
    read.fileNumber = line.text(1);
    return read;
}

} // namespace

TEST(AcquisitionLine, ShipmentNumbersAndQuantitiesWithAndWithoutTheImportChecks) {
    struct Case {
        const char* shipment;
        const char* quantity;
        bool checksDisabled;
        std::optional<qint64> shipmentNo;
        qint64 quantityRead;
        QStringList memo;
    };
    // With checks, "12.0" reads as 12 and "1.234" as 1, while the quantity "1.200" reads as 1200
    // and "3,00" as 3. A quantity that is 0, negative or not a number becomes 1 with a memo line.
    // A shipment number that does not read is absent with checks and 0 without them.
    const Case cases[] = {
        {"12.0", "3,00", false, 12, 3, {}},
        {"1.234", "1.200", false, 1, 1200, {}},
        {"0",
         "0",
         false,
         0,
         1,
         {"Riga 2: valore \"0\" non valido per il campo numerico Quantity [10] (verrà sostituito con 1)"}},
        {"abc",
         "tre",
         false,
         std::nullopt,
         1,
         {"Riga 2: valore \"tre\" non valido per il campo numerico Quantity [10] (verrà sostituito con 1)"}},
        // Below 1 is taken as 0 is: one carton, never a negative quantity.
        {"5",
         "-5",
         false,
         5,
         1,
         {"Riga 2: valore \"-5\" non valido per il campo numerico Quantity [10] (verrà sostituito con 1)"}},
        // Without the checks: silent, and a Shipment No that does not read counts as 0.
        {"abc", "tre", true, 0, 1, {}},
        {"", "", true, 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shipment) + " / " + c.quantity);
        DepositorSettings depositor;
        LineRules rules;
        rules.depositor = &depositor;
        rules.importChecksDisabled = c.checksDisabled;
        const Read read =
            readLine({{3, QString::fromUtf8(c.shipment)}, {10, QString::fromUtf8(c.quantity)}}, rules);
        EXPECT_EQ(read.shipmentNo, c.shipmentNo);
        EXPECT_EQ(read.quantity, c.quantityRead);
        // Cartons equal the quantity read in every case, including the replacement value 1.
        EXPECT_EQ(read.cartons, c.quantityRead);
        EXPECT_EQ(read.memo, c.memo);
    }
}

TEST(AcquisitionLine, OverLengthTextsAreCutAndOnlySomeWarningsAreKeptWithoutChecks) {
    DepositorSettings depositor;
    LineRules rules;
    rules.depositor = &depositor;
    // Each value is one character or more over its limit: "F'" plus 20 nines is 22 against 20, the
    // Barcode 31 against 30, "MIL" 3 against 2 and DESCRIPTION 65 against 64.
    const Fields fields{{1, QStringLiteral("F'") + QString(20, QLatin1Char('9'))},
                        {9, QString(31, QLatin1Char('B'))},
                        {10, QStringLiteral("1")},
                        {35, QStringLiteral("MIL")},
                        {61, QString(65, QLatin1Char('D'))}};
    const Read checked = readLine(fields, rules);
    EXPECT_EQ(
        checked.memo,
        QStringList({"Riga 2: valore \"F'99999999999999999999\" troppo lungo per File Number [01] (max 20 "
                     "car.). Verrà troncato",
                     "Riga 2: valore \"" + QString(31, QLatin1Char('B')) +
                         "\" troppo lungo per Barcode [09] (max 30 car.). Verrà troncato",
                     "Riga 2: valore \"MIL\" troppo lungo per Cust. Deliv. Province [35] (max 2 car.). "
                     "Verrà troncato",
                     "Riga 2: valore \"" + QString(65, QLatin1Char('D')) +
                         "\" troppo lungo per DESCRIPTION [61] (max 64 car.). Verrà troncato"}));
    // The apostrophe is stored as the acute accent, and the text is cut to 20 characters: F, the
    // accent and 18 nines.
    EXPECT_EQ(checked.fileNumber, QStringLiteral("F´") + QString(18, QLatin1Char('9')));
    rules.importChecksDisabled = true;
    const Read unchecked = readLine(fields, rules);
    // Without the checks only the File Number and DESCRIPTION warnings are still reported, in
    // their original order.
    EXPECT_EQ(unchecked.memo, QStringList({checked.memo[0], checked.memo[3]}));
}

TEST(AcquisitionLine, ConsigneeCodesDeliveryTermsAndFlags) {
    struct Case {
        const char* name;
        Fields fields;
        bool fullCode;
        const char* resaRules;
        bool nonBlocking;
        QString code88, errors91;
        QStringList memo;
        qint64 cash;
    };
    // The full code is built from fields 87 and 34 only when the depositor enables it, and a given
    // field 88 is kept as is. With delivery-term rules "1", "I" is refused and replaces the errors
    // text, while the unknown "X" keeps "ERR". The cash flag is 1 only in the refused case. A
    // "+exit" suffix turns on the depositor's exit checks.
    const Case cases[] = {
        {"full code from 87 and 34", {{87, "12"}, {34, "34567"}}, true, "", false, "00123456", "", {}, 0},
        {"full code given", {{87, "12"}, {34, "3"}, {88, "FULL"}}, true, "", false, "FULL", "", {}, 0},
        {"full code not enabled", {{87, "12"}, {34, "3"}}, false, "", false, "", "", {}, 0},
        {"terms refused",
         {{89, "I"}, {91, "ERR"}, {36, "1,00"}},
         false,
         "1",
         true,
         "",
         "Resa I non ammessa",
         {"Riga 2: valore \"I\" (RESA [89]) non ammesso per Replica"},
         1},
        {"terms unknown, errors not kept",
         {{89, "X"}, {91, "ERR"}, {36, "2"}},
         false,
         "1",
         false,
         "",
         "ERR",
         {"Riga 2: valore \"X\" (RESA [89]) non riconosciuto per Replica"},
         0},
        {"terms accepted", {{89, "D"}}, false, "1", true, "", "", {}, 0},
        // An address error of a checked depositor comes first.
        {"address and terms",
         {{89, "Z"}, {16, "IT"}},
         false,
         "1+exit",
         true,
         "",
         "Cap mancante\rResa Z non ammessa",
         {"Riga 2: valore \"Z\" (RESA [89]) non ammesso per Replica"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DepositorSettings depositor;
        depositor.codiceDestinatarioFull = c.fullCode ? 1 : 0;
        QString resaRules = QString::fromLatin1(c.resaRules);
        // The "+exit" suffix is removed from the rules before they are stored, so only the part
        // before it reaches regoleResaOrbitransit.
        if (resaRules.endsWith(QLatin1String("+exit"))) {
            depositor.abilitaControlliExit = 1;
            resaRules.chop(5);
        }
        depositor.regoleResaOrbitransit = resaRules;
        LineRules rules;
        rules.depositor = &depositor;
        rules.addressErrorsNonBlocking = c.nonBlocking;
        Fields fields = c.fields;
        // Quantity is forced to "1" so that no quantity warning enters the memo these cases
        // compare.
        fields[10] = QStringLiteral("1");
        const Read read = readLine(fields, rules);
        EXPECT_EQ(read.text88, c.code88);
        // In the last case the missing postcode error comes before the terms error, the two joined
        // by a carriage return.
        EXPECT_EQ(read.text91, c.errors91);
        EXPECT_EQ(read.memo, c.memo);
        EXPECT_EQ(read.flag36, c.cash);
    }
}
