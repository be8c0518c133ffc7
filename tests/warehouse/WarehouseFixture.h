/*
 * Sets up tests on the demo installation: a test installation, a scripted interaction, a context
 * opened from both, and a data module built over that context. Path helpers read database files
 * from the installation's home. The static run and count helpers act on a database file directly.
 * addShipment writes through the context's first database in its own committed transaction.
 */
#pragma once

#include "frame/DataModule.h"
#include "frame/TabX.h"
#include "host/demo/DemoInstallation.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/DatabaseQueries.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestInstallation.h"

#include <QString>

#include <memory>
#include <optional>

namespace corvelane::test {

// The demo installation (main archive, host warehouse and document databases, depositor
// "DEMO") with user 1's context and data module, answered by a scripted user.
struct WarehouseFixture {
    // The initializer list follows the field order: installation and ui are built before context
    // opens from them, and dataModule comes last because it dereferences context.
    WarehouseFixture() : context(installation.openContext(ui)), dataModule(*context) {}

    // Each call builds a DemoInstallation from the installation's home only to read a path, so
    // both helpers hold no state of their own.
    QString warehouseDatabase() const { return DemoInstallation(installation.home()).warehouseDatabase(); }
    QString documentsDatabase() const { return DemoInstallation(installation.home()).documentsDatabase(); }

    void setGlobal(const QString& key, const std::optional<QString>& value) {
        context->SettaValoreTabX(key, value, false);
    }
    QString global(const QString& key) { return context->ValoreTabX(key, false); }

    // A statement run once and committed on a database file of the installation.
    static void run(const QString& database, const QString& sql) { test::execute(database, sql); }
    static qint64 count(const QString& database, const QString& sql) { return test::scalar(database, sql); }

    // A shipment of the main archive.
    void addShipment(int id, const QString& fileNumber, int progNr, const QString& shipmType = {},
                     const std::optional<QString>& statusPratica = {},
                     const std::optional<QString>& statusEliminaz = {}, const QString& replicaName = {}) {
        // The transaction is committed after the insert, so the row is visible to later reads. If
        // the insert throws, commit is never reached.
        fb::Transaction t(context->IBDatabase1());
        fb::Statement insert(
            t, "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, SHIPM_TYPE, STATUS_PRATICA, "
               "STATUS_ELIMINAZ, CORVELANE_NAME01REPLICA, EXTRA_REF_ORD) "
               "VALUES (:ID, :NAME, :PROG, :TIPO, :PRATICA, :ELIMINAZ, :REPLICA, :REF)");
        insert.set("ID", id).set("NAME", fileNumber).set("PROG", progNr);
        // An empty shipment type or replica name is bound as NULL rather than as an empty string;
        // the two status columns take the caller's optional as given.
        insert.set("TIPO", shipmType.isEmpty() ? std::optional<QString>() : shipmType);
        insert.set("PRATICA", statusPratica).set("ELIMINAZ", statusEliminaz);
        insert.set("REPLICA", replicaName.isEmpty() ? std::optional<QString>() : replicaName);
        // EXTRA_REF_ORD is derived from the id: id 7 gives "R7".
        insert.set("REF", QStringLiteral("R%1").arg(id));
        insert.execute();
        t.commit();
    }

    // Keep these four fields in this order, since the constructor's initializers depend on it.
    TestInstallation installation;
    ScriptedInteraction ui;
    std::unique_ptr<TTabXForm> context;
    TDataModuleCorvelane dataModule;
};

} // namespace corvelane::test
