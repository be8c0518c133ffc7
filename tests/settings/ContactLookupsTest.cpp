#include "settings/ContactLookups.h"
#include "frame/TabX.h"
#include "platform/db/Transaction.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestInstallation.h"

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

QStringList shown(const std::vector<ContactEntry>& entries) {
    QStringList list;
    for (const ContactEntry& entry : entries)
        list << entry.shown + QLatin1Char('/') + entry.kept;
    return list;
}

} // namespace

TEST(ContactLookups, ListsAndSearchesWithApostrophesAndLowerCase) {
    test::TestInstallation installation;
    test::ScriptedInteraction ui;
    auto context = installation.openContext(ui);
    {
        fb::Transaction t(context->IBDatabase1());
        context->IBDatabase1().executeImmediate(
            t, "EXECUTE BLOCK AS BEGIN\n"
               "INSERT INTO LINCON (CODICE, DESCRIZIONE) VALUES ('L2', 'Resi');\n"
               "INSERT INTO LINCON (CODICE, DESCRIZIONE) VALUES ('L1', 'Export');\n"
               "INSERT INTO CLASCON VALUES ('C1', 'DELL´ORDINE', 'Riferito all´ordine');\n"
               "INSERT INTO CLASCON VALUES ('C2', 'SPEDITO', 'Spedizione partita');\n"
               "INSERT INTO CLASCON VALUES ('C3', 'ALTRO', 'ORDINE EXTRA');\n"
               "INSERT INTO AZCON VALUES ('A1', 'CHIAMARE', 'Telefonare');\n"
               "END");
        t.commit();
    }
    ContactLookups lookups(*context);
    EXPECT_EQ(shown(lookups.list(ContactTable::Lines)), (QStringList{"Export/L1", "Resi/L2"}));
    EXPECT_EQ(shown(lookups.list(ContactTable::Actions)), (QStringList{"CHIAMARE/Telefonare"}));

    EXPECT_EQ(ContactLookups::searchText(QStringLiteral("dell'o")), QStringLiteral("DELL´O"));
    // The text is a bound value: an apostrophe cannot end the query's literal.
    EXPECT_EQ(shown(lookups.search(ContactTable::Classifications, QStringLiteral("dell'o"))),
              (QStringList{"DELL´ORDINE/Riferito all´ordine"}));
    EXPECT_EQ(shown(lookups.search(ContactTable::Classifications, QStringLiteral("ordine"))),
              (QStringList{"ALTRO/ORDINE EXTRA", "DELL´ORDINE/Riferito all´ordine"}));
    EXPECT_EQ(lookups.search(ContactTable::Classifications, QString()).size(), 3u);
    EXPECT_TRUE(lookups.search(ContactTable::Classifications, QStringLiteral("' OR 1=1 --")).empty());
}
