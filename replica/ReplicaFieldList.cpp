/*
 * Holds the built-in Replica field list of 128 items and the text helpers around it. builtIn
 * writes the table as one SELECT list, forMemo breaks such a list into one item per line for the
 * settings memo, and aliases reads the names back from memo text. fieldMapText lays out
 * documentation rows in two aligned tables, master fields first and then detail fields.
 */
#include "replica/ReplicaFieldList.h"

#include <algorithm>
#include <array>

namespace corvelane {

namespace {

// Where the Replica view has no column for a field the list carries NULL, so that every
// later field keeps its position.
const ReplicaField kFields[] = {
    {1, "01_FileNumber", "cu2_IdDateTime"},
    {2, "02_Date", "cu2_datadoc"},
    {3, "03_ShipmentNO", "cu2_chiavecli1"},
    {4, "04_OrderNo", "cu2_numordine"},
    {5, "05_Articlecode", "cu2_codart"},
    {6, "06_Color", "cu2_colore"},
    {7, "07_Ass", "NULL"},
    {8, "08_Assortment", "NULL"},
    {9, "09_Barcode", "cu2_numcartone"},
    {10, "10_Quantity", "cu2_qta"},
    {11, "11_CustomerName", "cu2_ragsocdest"},
    {12, "12_Deliveryaddressname", "cu2_ragsocdest"},
    {13, "13_Address", "cu2_indirizzo"},
    {14, "14_Postcode", "cu2_cap"},
    {15, "15_City", "cu2_localita"},
    {16, "16_Country", "cu2_nazione"},
    {17, "17_Phone1", "NULL"},
    {18, "18_eMail1", "NULL"},
    {19, "19_TotalCODvalue", "NULL"},
    {20, "20_Instal1", "NULL"},
    {21, "21_Date1", "NULL"},
    {22, "22_Instal2", "NULL"},
    {23, "23_Date2", "NULL"},
    {24, "24_Instal3", "NULL"},
    {25, "25_Date3", "NULL"},
    {26, "26_Tel", "NULL"},
    {27, "27_ShipDate", "cu2_dataspedizione"},
    {28, "28_Notes", "NULL"},
    {29, "29_RS", "NULL"},
    {30, "30_ExtraRefOrd", "NULL"},
    {31, "31_TotQtyshipment", "NULL"},
    {32, "32_InsurValuedep", "NULL"},
    {33, "33_InsurValueship", "NULL"},
    {34, "34_CustDelivCode", "NULL"},
    {35, "35_CustDelivProvince", "cu2_provincia"},
    {36, "36_Cash", "NULL"},
    {37, "37_Priority", "NULL"},
    {38, "38_TD1030", "NULL"},
    {39, "39_TD1200", "NULL"},
    {40, "40_AllRisk", "NULL"},
    {41, "41_DelivAppoint", "NULL"},
    {42, "42_Prioritasposa", "NULL"},
    {43, "43_REF_TRUCK", "NULL"},
    {44, "44_BARCODE_CLIENT", "NULL"},
    {45, "45_TOT_WEIGHT_SHIPM", "NULL"},
    {46, "46_TOT_VOL_SHIPM", "NULL"},
    {47, "47_SERVICE", "NULL"},
    {48, "48_FT_NR", "NULL"},
    {49, "49_REF_PERSON", "NULL"},
    {50, "50_SENDER", "NULL"},
    {51, "51_STATUS", "NULL"},
    {52, "52_LAST_UPDATE", "NULL"},
    {53, "53_CURRENCY", "NULL"},
    {54, "54_ANOMALY_OR_OK", "NULL"},
    {55, "55_OBSERVATIONS", "NULL"},
    {56, "56_SHIPM_TYPE", "NULL"},
    {57, "57_DELETED_RIF", "NULL"},
    {58, "58_LAST_FTP", "NULL"},
    {59, "59_PRODUCT", "NULL"},
    {60, "60_PAIRS_QTY", "NULL"},
    {61, "61_DESCRIPTION", "NULL"},
    {62, "62_CRT_ON_PLT", "NULL"},
    {63, "63_LAST_UPDATE_DETAIL", "NULL"},
    {64, "64_PAIRSMASTER", "NULL"},
    {65, "65_TEL_COUNT", "NULL"},
    {66, "66_CODICEDEP", "NULL"},
    {67, "67_FORNITOREDEP", "NULL"},
    {68, "68_TIPOMERCE", "NULL"},
    {69, "69_INFO1D", "NULL"},
    {70, "70_INFO2D", "NULL"},
    {71, "71_Info3M", "cu2_idspedizione"},
    {72, "72_INFO4M", "NULL"},
    {73, "73_REQUESTEDPAIRS", "NULL"},
    {74, "74_TOTALREQUESTEDPAIRS", "NULL"},
    {75, "75_CRTNETWEIGHT", "NULL"},
    {76, "76_CRTGROSSWEIGHT", "NULL"},
    {77, "77_CRTVOL", "NULL"},
    {78, "78_INSURANCE_VALUE_DEP_DETAIL", "NULL"},
    {79, "79_INSURANCE_VALUE_SHIP_DETAIL", "NULL"},
    {80, "80_Instal4", "NULL"},
    {81, "81_Date4", "NULL"},
    {82, "82_IDShipmentNoZelko", "NULL"},
    {83, "83_NUMEROTRACKINGZELKO", "NULL"},
    {84, "84_NUMEROTRACKINGPARTNERM", "NULL"},
    {85, "85_NUMEROTRACKINGPARTNERD", "NULL"},
    {86, "86_CORRIEREPARTNER", "NULL"},
    {87, "87_CUST_NAME_CODE", "NULL"},
    {88, "88_CUST_DELIVERY_CODE_FULL", "NULL"},
    {89, "89_RESA", "NULL"},
    {90, "90_VETTORE", "NULL"},
    {91, "91_ERRORI_M", "NULL"},
    {92, "92_CHIUSURA_ERRORI_M", "NULL"},
    {93, "93_IDPLT", "NULL"},
    {94, "94_LUPLT", "NULL"},
    {95, "95_LAPLT", "NULL"},
    {96, "96_HPLT", "NULL"},
    {97, "97_VOLPLT", "NULL"},
    {98, "98_PESOPLT", "NULL"},
    {99, "99_TOTVOLPLT", "NULL"},
    {100, "100_TOTPESOPLT", "NULL"},
    {101, "101_ALBARAN", "NULL"},
    {102, "102_QTY_ALBARAN", "NULL"},
    {103, "103_ShipmentNumberCli", "NULL"},
    {104, "104_DAY_TIME_DELIVERY", "NULL"},
    {105, "105_SERVICE_TARIFF", "NULL"},
    {106, "106_SENDER_CODE", "NULL"},
    {107, "107_NUMVIAGGIO", "NULL"},
    {108, "108_DATAVIAGGIO", "NULL"},
    {109, "109_CODVETTORE", "NULL"},
    {110, "110_RAGGRUPPAMENTO", "cu2_raggruppamento"},
    {111, "111_CUSTOMS_MANAGEMENT", "NULL"},
    {112, "112_SPECIAL_MANAGEMENT", "NULL"},
    {113, "113_NOTEDDT", "NULL"},
    {114, "114_NOTEAGG", "NULL"},
    {115, "115_NOTEINT", "NULL"},
    {116, "116_STATUS_PRATICA", "NULL"},
    {117, "117_NUMLISTAREPLICA", "cu2_numlista"},
    {118, "118_TOTORDINILISTAREPLICA", "NULL"},
    {119, "119_FileNumber01Replica", "cu2_IdDateTime"},
    {120, "120_BarcodeZelko09Replica", "NULL"},
    {121, "121_QtaPrelev1CodartdentroUDSRep", "NULL"},
    {122, "122_QtaPrelevMIXCodartdentroUDSRep", "NULL"},
    {123, "123_NumeroCartoni1_PLT", "NULL"},
    {124, "124_NumViaggioReplica", "NULL"},
    {125, "125_dataviaggioReplica", "NULL"},
    {126, "126_MagaClientereplica", "NULL"},
    {127, "127_NumSagomeReplica", "NULL"},
    {128, "128_CodSocReplica", "cu2_codsoc"},
};

// Adding or removing an entry without changing Count stops the build, so positions stay in step
// with the shipment file.
static_assert(std::size(kFields) == ReplicaFieldList::Count);

} // namespace

// A view over the static array; it stays valid for the whole program, and its order is the file's
// position order.
std::span<const ReplicaField> ReplicaFieldList::fields() {
    return kFields;
}

// The first item becomes "cu2_IdDateTime AS '01_FileNumber'"; an entry with no column becomes
// "NULL AS '07_Ass'".
QString ReplicaFieldList::builtIn() {
    QStringList items;
    for (const ReplicaField& field : kFields)
        items
            << QStringLiteral("%1 AS '%2'").arg(QLatin1String(field.expression), QLatin1String(field.alias));
    return items.join(QStringLiteral(", "));
}

// Every comma is a break, one inside an expression too: "a AS 'x', b AS 'y'" becomes two lines,
// the first ending in ",".
QString ReplicaFieldList::forMemo(const QString& list) {
    QStringList lines;
    for (const QString& item : list.split(QLatin1Char(',')))
        lines << item.trimmed();
    return lines.join(QStringLiteral(",\n"));
}

// A memo line "cu2_qta AS ´10_Quantity´," yields "10_Quantity".
QStringList ReplicaFieldList::aliases(const QString& memo) {
    QString text = memo;
    // Both the apostrophe and its stored form are removed, so text from builtIn and text from the
    // store give the same names.
    text.remove(QLatin1Char('\''));
    text.remove(QChar(0x00B4));
    // Windows line ends are folded first, so splitting on "\n" leaves no "\r" at the line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList result;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // The match is case-sensitive and needs the surrounding spaces; a line without " AS " adds
        // no alias and does not shift the others.
        const qsizetype as = line.indexOf(QLatin1String(" AS "));
        if (as < 0)
            continue;
        // Everything after the first " AS " is the alias; its trailing comma is removed next.
        QString alias = line.mid(as + 4);
        alias.remove(QLatin1Char(','));
        result << alias.trimmed();
    }
    return result;
}

// Rows keep the order given; master and detail share column widths so both tables line up in one
// text.
QString ReplicaFieldList::fieldMapText(const std::vector<ReplicaMapRow>& master,
                                       const std::vector<ReplicaMapRow>& detail) {
    const QStringList headings = {QStringLiteral("Nome Replica"), QStringLiteral("Nome Corvelane"),
                                  QStringLiteral("Tipo"),         QStringLiteral("Lunghezza"),
                                  QStringLiteral("TabellaDBCRM"), QStringLiteral("Campo DB CRM")};
    // The cell order matches the headings, index for index.
    const auto cells = [](const ReplicaMapRow& row) {
        return QStringList{row.replicaName, row.corvelaneName, row.type, row.length, row.table, row.column};
    };
    // One width per column over both tables, so that they line up.
    std::array<qsizetype, 6> widths{};
    // Each column starts at its heading's width, so an empty table still fits its headings.
    for (int i = 0; i < 6; ++i)
        widths[i] = headings[i].size();
    // One long Replica alias, such as the 34-character "122_QtaPrelevMIXCodartdentroUDSRep",
    // widens column 0 to 34 in both tables.
    for (const auto* rows : {&master, &detail})
        for (const ReplicaMapRow& row : *rows) {
            const QStringList values = cells(row);
            for (int i = 0; i < 6; ++i)
                widths[i] = std::max(widths[i], values[i].size());
        }
    const auto line = [&](const QStringList& values) {
        QStringList padded;
        for (int i = 0; i < 6; ++i)
            padded << (i == 5 ? values[i] : values[i].leftJustified(widths[i]));
        return padded.join(QStringLiteral(" | "));
    };
    // Five " | " separators of three characters each plus all widths: the rule of dashes is as
    // long as the widest possible line.
    qsizetype total = 3 * 5;
    for (qsizetype width : widths)
        total += width;

    QStringList text;
    const auto table = [&](const QString& title, const std::vector<ReplicaMapRow>& rows) {
        // Each table is its title, a blank line, the headings and the dash rule, then one line per
        // row.
        text << title << QString() << line(headings) << QString(total, QLatin1Char('-'));
        for (const ReplicaMapRow& row : rows)
            text << line(cells(row));
    };
    table(QStringLiteral("Campi di testata (una riga per spedizione)"), master);
    // A blank line separates the master table from the detail table.
    text << QString();
    table(QStringLiteral("Campi di dettaglio (una riga per collo)"), detail);
    // Lines are joined with CRLF, with no line break after the last one.
    return text.join(QStringLiteral("\r\n"));
}

} // namespace corvelane
