#pragma once

#include "platform/db/Attachment.h"
#include "settings/FirebirdGridSource.h"
#include "settings/QMXGridModel.h"
#include "tests/support/Databases.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvelane::test {

// A main archive for the layouts and, apart from it, a database whose table ARTICOLI the
// grid shows (the grids of the module also show tables of the host's databases).
struct GridFixture : ::testing::Test {
    static constexpr int kUser = 1;
    static constexpr int kSituation = 3;

    void SetUp() override;

    // A grid on ARTICOLI as the forms set it up (not yet open).
    std::unique_ptr<QMXGridModel> makeGrid(const QString& sql = QStringLiteral("SELECT * FROM ARTICOLI"));
    void executeOnArchive(const char* sql);
    int layoutRows(int situation);
    // The field names of the grid's columns, in order.
    static QStringList fieldNames(const QMXGridModel& grid);
    static QStringList column(const QMXGridModel& grid, int column);

    TestFolder folder;
    std::unique_ptr<fb::Attachment> archive;
    std::unique_ptr<fb::Attachment> rows;
    std::unique_ptr<FirebirdGridSource> source;
};

} // namespace corvelane::test
