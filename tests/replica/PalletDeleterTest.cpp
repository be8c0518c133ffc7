/*
 * Tests how pallets are removed from the dispenser archive. TPalletDeleter removes one shipment
 * number's pallets for one depositor inside a transaction the caller commits. TPalletCleaner
 * removes the pallets of every shipment of a file, looking up the file's shipment numbers in the
 * main archive. The fixture seeds six headers with their rows, and each test checks which header
 * ids and row sequence numbers survive, including when a lock held by another connection makes the
 * cleaner fail.
 */
#include "replica/PalletDeleter.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "replica/PalletCleaner.h"
#include "tests/replica/PalletFixture.h"

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// Pallets of two depositors sharing the dispenser archive, and of none: shipment numbers
// repeat across depositors and files.
class PalletDeletion : public test::PalletDatabases {
protected:
    void SetUp() override {
        PalletDatabases::SetUp();
        // A single EXECUTE BLOCK inserts everything in one statement. Each row's sequence number
        // is its header id times ten plus a count, so rows() shows whose rows remain.
        run(*dispenser, "EXECUTE BLOCK AS BEGIN\n"
                        "INSERT INTO PALLET_T (ID, DEPOSITANTE, SHIPMENTNUMBER) VALUES (1, 'DEP1', '7');\n"
                        "INSERT INTO PALLET_T (ID, DEPOSITANTE, SHIPMENTNUMBER) VALUES (2, 'DEP1', '7');\n"
                        "INSERT INTO PALLET_T (ID, DEPOSITANTE, SHIPMENTNUMBER) VALUES (3, 'DEP1', '8');\n"
                        "INSERT INTO PALLET_T (ID, DEPOSITANTE, SHIPMENTNUMBER) VALUES (4, 'DEP1', '9');\n"
                        "INSERT INTO PALLET_T (ID, DEPOSITANTE, SHIPMENTNUMBER) VALUES (5, 'DEP2', '7');\n"
                        "INSERT INTO PALLET_T (ID, DEPOSITANTE, SHIPMENTNUMBER) VALUES (6, NULL, '7');\n"
                        "INSERT INTO PALLET_R (ID_PALLET, ID_SEQUENZA) VALUES (1, 11);\n"
                        "INSERT INTO PALLET_R (ID_PALLET, ID_SEQUENZA) VALUES (1, 12);\n"
                        "INSERT INTO PALLET_R (ID_PALLET, ID_SEQUENZA) VALUES (2, 21);\n"
                        "INSERT INTO PALLET_R (ID_PALLET, ID_SEQUENZA) VALUES (3, 31);\n"
                        "INSERT INTO PALLET_R (ID_PALLET, ID_SEQUENZA) VALUES (4, 41);\n"
                        "INSERT INTO PALLET_R (ID_PALLET, ID_SEQUENZA) VALUES (5, 51);\n"
                        "INSERT INTO PALLET_R (ID_PALLET, ID_SEQUENZA) VALUES (6, 61);\n"
                        "END");
    }
    // Both helpers read through column(), which uses a transaction of its own.
    QStringList headers() { return column(*dispenser, "SELECT ID FROM PALLET_T ORDER BY ID"); }
    QStringList rows() { return column(*dispenser, "SELECT ID_SEQUENZA FROM PALLET_R ORDER BY ID_SEQUENZA"); }
};

// Builds a QStringList from Latin-1 literals for comparison with headers() and rows().
QStringList list(std::initializer_list<const char*> values) {
    QStringList result;
    for (const char* v : values)
        result << QString::fromLatin1(v);
    return result;
}

TEST_F(PalletDeletion, TheDeleterRemovesOneShipmentOfItsDepositorOnly) {
    {
        fb::Transaction t(*dispenser);
        TPalletDeleter deleter(t, QStringLiteral("DEP1"));
        // Removes headers 1 and 2 (DEP1, number 7) together with rows 11, 12 and 21, while DEP2's
        // number 7 and the null depositor's number 7 stay.
        deleter.deleteShipment(QStringLiteral("7"));
        deleter.deleteShipment(QStringLiteral("70")); // none: nothing happens
        // The deleter works in the given transaction, so nothing is removed until this commit.
        t.commit();
    }
    EXPECT_EQ(headers(), list({"3", "4", "5", "6"}));
    EXPECT_EQ(rows(), list({"31", "41", "51", "61"}));

    // Pallets written without a depositor belong to the empty depositor.
    {
        fb::Transaction t(*dispenser);
        TPalletDeleter(t, QString()).deleteShipment(QStringLiteral("7"));
        t.commit();
    }
    EXPECT_EQ(headers(), list({"3", "4", "5"}));
    EXPECT_EQ(rows(), list({"31", "41", "51"}));
}

TEST_F(PalletDeletion, TheCleanerRemovesTheShipmentsOfOneFile) {
    // F1 holds numbers 7 and 8, so DEP1's headers 1, 2 and 3 go. Header 4 (number 9) stays, since
    // 9 belongs only to F2 and to the quoted file name.
    addShipment(1, QStringLiteral("F1"), 7);
    addShipment(2, QStringLiteral("F1"), 8);
    addShipment(3, QStringLiteral("F2"), 9);
    // A quote in the file number stays a value.
    addShipment(4, QStringLiteral("F1' OR ''='"), 9);

    TPalletCleaner(*main, *dispenser, QStringLiteral("DEP1")).cleanFile(QStringLiteral("F1"));
    EXPECT_EQ(headers(), list({"4", "5", "6"}));
    EXPECT_EQ(rows(), list({"41", "51", "61"}));
}

TEST_F(PalletDeletion, ACleanerThatFailsDeletesNothing) {
    addShipment(1, QStringLiteral("F1"), 7);
    addShipment(2, QStringLiteral("F1"), 8);

    // Another user holds the pallet of shipment 8: the deletion of shipment 7 went first
    // and must not stay.
    auto other = test::openDatabase(folder.file(QStringLiteral("dispenser.fdb")));
    // Updating header 3 in an open transaction locks that row until the rollback below.
    fb::Transaction holder(*other);
    fb::Statement hold(holder, "UPDATE PALLET_T SET OPERATORE = 1 WHERE ID = 3");
    hold.execute();

    try {
        TPalletCleaner(*main, *dispenser, QStringLiteral("DEP1")).cleanFile(QStringLiteral("F1"));
        FAIL() << "the locked pallet was deleted";
    } catch (const fb::Error& error) {
        EXPECT_EQ(error.category(), fb::ErrorCategory::LockConflict) << error.what();
    }
    // Releasing the lock lets the checks below show that the deletion of shipment 7's headers was
    // undone as well.
    holder.rollback();
    EXPECT_EQ(headers(), list({"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(rows(), list({"11", "12", "21", "31", "41", "51", "61"}));
}

} // namespace
