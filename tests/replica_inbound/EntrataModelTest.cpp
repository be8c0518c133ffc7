/*
 * Checks the rules that turn staged replica rows into inbound documents: the document and carton
 * errors, the memo, the preselection, the clashes between documents and the causale lookup. row()
 * builds one valid row, and each case changes only the field under test, so any error seen comes
 * from that field. shown() flattens an EntratePreview into the text the list would display, so a
 * whole preview can be compared as one QStringList. buildEntratePreview takes the rows, a flag
 * that the last grouping test ties to preselection, and an optional callback that runs on each
 * document that passed its own checks.
 */
#include "replica/inbound/EntrataModel.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// A staged row: a document of type F from supplier S1 on 10/12/2026, carton `barcode`.
TCorvelaneEntrateReplicaDBData row(qint64 id, const char* number, const char* barcode) {
    // Two rows built here with the same number share RptInNr, RptInDate, ArrivalDate, type and
    // supplier, so they group into one document unless a case changes one of them.
    TCorvelaneEntrateReplicaDBData r;
    r.id = id;
    r.rptInNr = QString::fromUtf8(number);
    r.rptInDate = QDateTime(QDate(2026, 12, 10), QTime(0, 0), Qt::UTC);
    r.arrivalDate = QDateTime(QDate(2026, 12, 11), QTime(0, 0), Qt::UTC);
    r.inboundType = QStringLiteral("F");
    r.senderNameCode = QStringLiteral("S1");
    r.senderName = QStringLiteral("Fornitore Uno");
    r.crtsDocs = 2;
    r.bcZelko = QString::fromUtf8(barcode);
    r.itemCode = QStringLiteral("ART1");
    return r;
}

// One document as the list shows it: "{progr};{RptInNr};{date};{S};{error}" and, for each
// carton in error, "  {BcZelko};{error}".
QStringList shown(const EntratePreview& preview) {
    QStringList lines;
    for (const TEntrata& d : preview.documents) {
        // The master's S prints as a number, 0 for a clean document and 1 for one in error, as the
        // expected strings show. The error text stays empty when only its cartons failed (see
        // ItemCodeOf30And31).
        lines << QStringLiteral("%1;%2;%3;%4;%5")
                     .arg(QString::number(d.master.progressivo), d.master.rptInNr,
                          entrataDay(d.master.rptInDate), QString::number(d.master.S), d.master.errore);
        for (const TEntrataDetail& c : d.details)
            if (c.S)
                lines << QStringLiteral("  %1;%2").arg(c.bcZelko, c.errore);
    }
    return lines;
}

using Rows = std::vector<TCorvelaneEntrateReplicaDBData>;

struct GroupingCase {
    const char* name;
    std::function<Rows()> rows;
    QStringList expected;
};

class Grouping : public ::testing::TestWithParam<GroupingCase> {};

TEST_P(Grouping, GroupsAndChecksAsTheListShows) {
    // An empty callback skips the database check, so only the checks on the rows themselves run.
    const EntratePreview preview = buildEntratePreview(GetParam().rows(), true, {});
    EXPECT_EQ(shown(preview), GetParam().expected);
}

// These lengths sit on either side of the ItemCode limit: 30 characters pass and 31 fail.
const QString k30 = QString(30, QLatin1Char('A'));
const QString k31 = QString(31, QLatin1Char('A'));

INSTANTIATE_TEST_SUITE_P(
    Table, Grouping,
    ::testing::Values(
        GroupingCase{"TwoCartonsOneDocument",
                     [] {
                         return Rows{row(1, "R1", "KT1"), row(2, "R1", "KT2")};
                     },
                     {"1;R1;10/12/2026;0;"}},
        GroupingCase{"HeaderVariesUnderOneRptIn",
                     [] {
                         Rows r{row(1, "R1", "KT1"), row(2, "R1", "KT2")};
                         // Only the arrival date differs under the same RptInNr and date, so the
                         // rows still form one document, and that document is refused as a whole.
                         r[1].arrivalDate = QDateTime(QDate(2026, 12, 12), QTime(0, 0), Qt::UTC);
                         return r;
                     },
                     {"1;R1;10/12/2026;1;Dettaglio colli con variazioni di testata a parità di RptIn"}},
        GroupingCase{"TwoDatesOneNumber",
                     [] {
                         Rows r{row(1, "R1", "KT1"), row(2, "R1", "KT2")};
                         // A different RptInDate splits the rows into two clean documents with
                         // progressivo 1 and 2, because grouping uses the number and the date
                         // together.
                         r[1].rptInDate = QDateTime(QDate(2026, 12, 11), QTime(0, 0), Qt::UTC);
                         return r;
                     },
                     {"1;R1;10/12/2026;0;", "2;R1;11/12/2026;0;"}},
        GroupingCase{"UnknownType",
                     [] {
                         Rows r{row(1, "R1", "KT1")};
                         r[0].inboundType = QStringLiteral("X");
                         return r;
                     },
                     {"1;R1;10/12/2026;1;InboundType \"X\" non riconosciuto"}},
        GroupingCase{"SupplierWithoutCode",
                     [] {
                         Rows r{row(1, "R1", "KT1")};
                         // Type F requires SenderNameCode, while type C in the next case requires
                         // SenderName.
                         r[0].senderNameCode.clear();
                         return r;
                     },
                     {"1;R1;10/12/2026;1;SenderNameCode non valorizzato (InboundType \"F\")"}},
        GroupingCase{"ConsigneeWithoutName",
                     [] {
                         Rows r{row(1, "R1", "KT1")};
                         r[0].inboundType = QStringLiteral("C");
                         r[0].senderName.clear();
                         return r;
                     },
                     {"1;R1;10/12/2026;1;SenderName non valorizzato (InboundType \"C\")"}},
        GroupingCase{"TransferWithoutSender",
                     [] {
                         Rows r{row(1, "R1", "KT1")};
                         // TM has no sender check, so clearing both sender fields leaves the
                         // document clean.
                         r[0].inboundType = QStringLiteral("TM");
                         r[0].senderNameCode.clear();
                         r[0].senderName.clear();
                         return r;
                     },
                     {"1;R1;10/12/2026;0;"}},
        GroupingCase{"ItemCodeOf30And31",
                     [] {
                         Rows r{row(1, "R1", "KT1"), row(2, "R1", "KT2")};
                         r[0].itemCode = k30;
                         // A carton error sets the master's S but leaves the master's error text
                         // empty. Only KT2 is listed.
                         r[1].itemCode = k31;
                         return r;
                     },
                     {"1;R1;10/12/2026;1;", "  KT2;ItemCode \"" + k31 + "\" superiore a 30 caratteri"}},
        GroupingCase{"BcZelkoTwice",
                     [] {
                         // Both KT1 cartons carry the duplicate error; KT2 stays clean and is not
                         // shown.
                         return Rows{row(1, "R1", "KT1"), row(2, "R1", "KT2"), row(3, "R1", "KT1")};
                     },
                     {"1;R1;10/12/2026;1;", "  KT1;BcZelko KT1 ricorrente più di 1 volta",
                      "  KT1;BcZelko KT1 ricorrente più di 1 volta"}},
        GroupingCase{"EmptyCartonFields",
                     [] {
                         // An empty BcZelko is listed with nothing before the separator.
                         Rows r{row(1, "R1", ""), row(2, "R1", "KT2")};
                         r[1].itemCode.clear();
                         return r;
                     },
                     {"1;R1;10/12/2026;1;", "  ;BcZelko non valorizzato", "  KT2;ItemCode non valorizzato"}},
        // What the preview would cut is refused instead of being written cut.
        GroupingCase{"RptInNrOf7",
                     [] { return Rows{row(1, "R123456", "KT1")}; },
                     {"1;R123456;10/12/2026;1;RptInNr \"R123456\" superiore a 6 caratteri"}},
        GroupingCase{
            "TooLongValues",
            [] {
                // Three numbers give three documents, so each over-length value is checked alone.
                // SenderName at 51 characters, over the limit of 50, is a document error; BcZelko
                // at 19 (limit 18) and BcCustomer at 21 (limit 20) are carton errors.
                Rows r{row(1, "R1", "KT1"), row(2, "R2", "KT0123456789012345X"), row(3, "R3", "KT3")};
                r[0].senderName = QString(51, QLatin1Char('N'));
                r[2].bcCustomer = QString(21, QLatin1Char('C'));
                return r;
            },
            {"1;R1;10/12/2026;1;SenderName \"" + QString(51, QLatin1Char('N')) +
                 "\" superiore a 50 caratteri",
             "2;R2;10/12/2026;1;",
             "  KT0123456789012345X;BcZelko \"KT0123456789012345X\" superiore a 18 caratteri",
             "3;R3;10/12/2026;1;",
             "  KT3;BcCustomer \"" + QString(21, QLatin1Char('C')) + "\" superiore a 20 caratteri"}},
        GroupingCase{"NoNumberNoDate",
                     [] {
                         Rows r{row(1, "", "KT1"), row(2, "R2", "KT2")};
                         // A missing date shows as an empty field. The empty number still forms
                         // its own document, with progressivo 1.
                         r[1].rptInDate.reset();
                         return r;
                     },
                     {"1;;10/12/2026;1;RptInNr non valorizzato", "2;R2;;1;RptInDate non valorizzato"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Grouping, MemoBlocksAndPreselectionFollowTheErrors) {
    // R1 is clean, R2 holds KT2 twice and R3 has an unknown type, so only R1 reaches the callback.
    Rows rows{row(1, "R1", "KT1"), row(2, "R2", "KT2"), row(3, "R2", "KT2"), row(4, "R3", "KT4")};
    rows[3].inboundType = QStringLiteral("Z");
    // The database check runs only on documents that passed their own checks.
    QStringList checked;
    const EntratePreview preview = buildEntratePreview(rows, true, [&](TEntrata& d) {
        checked << d.master.rptInNr;
        // Failing a carton from the callback puts the document in error and adds its text to the
        // memo, just as a check on the rows does.
        d.failCarton(d.details[0], QStringLiteral("Prodotto collo \"ART1\" non trovato in Depotrix"));
    });
    EXPECT_EQ(checked, QStringList{"R1"});
    // Each document in error gives a "> Rpt nr." heading with its number and date, then its error
    // lines, then an empty line. R2's duplicate barcode appears once even though two cartons carry
    // it.
    EXPECT_EQ(preview.memo,
              (QStringList{"> Rpt nr. R1 del 10/12/2026:", "Prodotto collo \"ART1\" non trovato in Depotrix",
                           "", "> Rpt nr. R2 del 10/12/2026:", "BcZelko KT2 ricorrente più di 1 volta", "",
                           "> Rpt nr. R3 del 10/12/2026:", "InboundType \"Z\" non riconosciuto", ""}));
    // Every document is in error, so nothing is preselected.
    EXPECT_TRUE(preview.selection.isEmpty());

    const EntratePreview clean = buildEntratePreview({row(1, "R1", "KT1"), row(2, "R2", "KT2")}, true, {});
    // The selection holds progressivo numbers as strings. Passing false as the second argument
    // leaves it empty even when every document is clean.
    EXPECT_EQ(clean.selection, (QStringList{"1", "2"}));
    EXPECT_TRUE(buildEntratePreview({row(1, "R1", "KT1")}, false, {}).selection.isEmpty());
}

TEST(CrossDocument, BarcodeAndSupplierClashesAreNamed) {
    const auto document = [](const char* number, const char* barcode, const char* code, const char* name) {
        // Each document gets a master built from a row and one carton with the given barcode. The
        // supplier code and name are overwritten after fromRow.
        TEntrata d{TEntrataMaster::fromRow(row(1, number, barcode)), {}};
        d.master.senderNameCode = QString::fromUtf8(code);
        d.master.senderName = QString::fromUtf8(name);
        TEntrataDetail c;
        c.bcZelko = QString::fromUtf8(barcode);
        d.details.push_back(c);
        return d;
    };
    const TEntrata a = document("R1", "KT1", "S1", "Uno");
    const TEntrata b = document("R2", "KT1", "S2", "Due");
    const TEntrata c = document("R3", "KT3", "S1", "Uno bis");
    TEntrata transfer = document("R4", "KT4", "S1", "Altro");
    transfer.master.inboundType = QStringLiteral("TM");

    // The message joins its lines with \r and names each document by its number and date.
    EXPECT_EQ(crossDocumentClash({&a, &b}),
              QStringLiteral("Il BcZelko KT1 compare in almeno 2 documenti di entrata:\r"
                             "- Nr R1 del 10/12/2026\r- Nr R2 del 10/12/2026"));
    // The same SenderNameCode with two different SenderName values is a clash even when the
    // barcodes differ.
    EXPECT_EQ(crossDocumentClash({&a, &c}),
              QStringLiteral("Il fornitore SenderNameCode S1 compare in almeno 2 documenti di entrata con "
                             "SenderName differenti:\r- Nr R1 del 10/12/2026: \"Uno\"\r"
                             "- Nr R3 del 10/12/2026: \"Uno bis\""));
    // Only suppliers are compared; a transfer's sender is not one.
    EXPECT_FALSE(crossDocumentClash({&a, &transfer}).has_value());
}

TEST(CausaleTable, LooksUpTheFirstRowOfACode) {
    // find returns a pointer, null when no row has the code. The ASSERT stops the test before the
    // dereferences below could run on null.
    ASSERT_NE(TCausaleRec::find(QStringLiteral("F")), nullptr);
    EXPECT_EQ(TCausaleRec::find(QStringLiteral("F"))->causale, QStringLiteral("Fornitura F"));
    EXPECT_EQ(TCausaleRec::find(QStringLiteral("TM_P"))->senderKind, 0);
    EXPECT_EQ(TCausaleRec::find(QStringLiteral("G"))->senderKind, 2);
    // Lookup matches the code exactly, so "f" finds nothing even though "F" exists.
    EXPECT_EQ(TCausaleRec::find(QStringLiteral("f")), nullptr);
}

} // namespace
