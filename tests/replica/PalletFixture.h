#pragma once

#include "platform/db/Attachment.h"
#include "platform/Decimal.h"
#include "replica/PalletImporter.h"
#include "tests/support/Databases.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace corvelane::test {

// A carton of CORVELANE_COLLI as the pallet tests need it; a null pointer is a NULL column.
struct PalletCarton {
    int shipmentId = 0;
    int progressivo = 0;
    const char* barcode = nullptr;       // CODICE10_ORSETA
    const char* clientBarcode = nullptr; // BARCODE_CLIENT
    const char* idplt = nullptr;
    const char* luplt = nullptr;
    const char* laplt = nullptr;
    const char* hplt = nullptr;
    const char* volplt = nullptr;
    const char* pesoplt = nullptr;
};

// The sizes most cartons share: 120 x 80 x 150, 1.44 m3, 250 kg.
inline PalletCarton onPallet(int shipmentId, int progressivo, const char* barcode, const char* idplt) {
    return {shipmentId, progressivo, barcode, nullptr, idplt, "120", "80", "150", "1.44", "250"};
}

// A main archive and a dispenser archive, each a real database file of its own.
class PalletDatabases : public ::testing::Test {
protected:
    void SetUp() override;

    void addShipment(int id, const QString& file, int progNr, const char* crtOnPlt = "2",
                     const char* totVolPlt = "2.5", const char* totPesoPlt = "500");
    void addCarton(const PalletCarton& carton);
    // DDL or DML without parameters, committed.
    static void run(fb::Attachment& database, const char* sql);
    // The first column of every row, as text ("-" for NULL), read in a new transaction.
    static QStringList column(fb::Attachment& database, const char* select);

    TPalletImporter::Settings settings(const QString& depositor = QStringLiteral("DEP1")) const;

    TestFolder folder;
    std::unique_ptr<fb::Attachment> main;
    std::unique_ptr<fb::Attachment> dispenser;
};

} // namespace corvelane::test
