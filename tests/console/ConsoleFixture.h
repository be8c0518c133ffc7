/*
 * Sets up the demo installation for console tests, together with user 1's context and data module,
 * both driven by a scripted interaction. Members are constructed in declaration order: the
 * installation and the scripted UI exist before the context is opened, and the data module is
 * built last on the context. Helpers read and write settings through the context, either globally
 * or per user, or write directly to the warehouse database's own TABX table.
 */
#pragma once

#include "app/CorvelaneWiring.h"
#include "frame/DataModule.h"
#include "frame/TabX.h"
#include "host/demo/DemoInstallation.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestInstallation.h"

#include <memory>
#include <optional>

namespace corvelane::test {

// The demo installation with user 1's context and data module, answered by a scripted user.
struct ConsoleFixture {
    // This relies on member order: installation and ui are declared before context, and dataModule
    // after it.
    ConsoleFixture() : context(installation.openContext(ui)), dataModule(*context) {}

    QString warehouseDatabase() const { return DemoInstallation(installation.home()).warehouseDatabase(); }
    QString dispenserArchive() const { return DemoInstallation(installation.home()).dispenserArchive(); }

    void setGlobal(const QString& key, const std::optional<QString>& value) {
        context->SettaValoreTabX(key, value, false);
    }
    void setPerUser(const QString& key, const QString& value) { context->SettaValoreTabX(key, value, true); }
    QString perUser(const QString& key) { return context->ValoreTabX(key, true); }

    // The host warehouse database's own setting (TABX, global).
    void setWarehouseSetting(const QString& key, const std::optional<QString>& value) {
        auto warehouse = openDatabase(warehouseDatabase());
        fb::Transaction t(*warehouse);
        fb::Statement drop(t, "DELETE FROM TABX WHERE NOME = :NOME");
        drop.set("NOME", key).execute();
        if (value) {
            fb::Statement add(t, "INSERT INTO TABX (CODICE, NOME, TESTO) "
                                 "VALUES (GEN_ID(CODICETABXCOUNTER, 1), :NOME, :TESTO)");
            add.set("NOME", key).set("TESTO", *value).execute();
        }
        t.commit();
    }

    TestInstallation installation;
    ScriptedInteraction ui;
    // The data module holds a reference to this context. Because dataModule is declared later, it
    // is destroyed before the context.
    std::unique_ptr<TTabXForm> context;
    TDataModuleCorvelane dataModule;
};

} // namespace corvelane::test
