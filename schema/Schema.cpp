/*
 * Builds the DDL script of each kind of database from SQL files compiled into the Qt resource
 * system, and applies it. scriptFiles names each kind's files in order. schemaScript reads them
 * from ":/schema/" and joins them into one text. applySchema hands that text to fb::SchemaApplier.
 * createOrUpgrade first opens or creates the database file, then applies the schema, so a new file
 * and an existing one take the same path. A resource that cannot be opened raises
 * std::runtime_error, and database failures raise fb::Error.
 */
#include "schema/Schema.h"

#include "platform/db/Attachment.h"
#include "platform/db/ModuleDatabases.h"
#include "platform/db/SchemaApplier.h"

#include <QFile>
#include <QStringList>

#include <stdexcept>

static void initSchemaResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, so the registration sits in this
    // file-scope helper outside corvelane.
    Q_INIT_RESOURCE(schema);
}

namespace corvelane {

namespace {

// The scripts of each database, applied in this order. A database's layout may span several
// files, one per area of the module.
QStringList scriptFiles(SchemaKind kind) {
    // Without a default branch, a new SchemaKind left out of the switch can be flagged by compiler
    // warnings.
    switch (kind) {
    case SchemaKind::MainArchive:
        return {QStringLiteral("archive.sql"),     QStringLiteral("shipments.sql"),
                QStringLiteral("snapshots.sql"),   QStringLiteral("crm.sql"),
                QStringLiteral("acquisition.sql"), QStringLiteral("grids.sql"),
                QStringLiteral("barcodes.sql"),    QStringLiteral("warehouse_stock.sql"),
                QStringLiteral("depot.sql"),
                QStringLiteral("shipment_transfer.sql"),
                QStringLiteral("replica_history.sql"),     QStringLiteral("delivery_notes.sql"),
                QStringLiteral("replica_inbound.sql")};
    case SchemaKind::UserDatabase:
        return {QStringLiteral("user.sql")};
    case SchemaKind::Warehouse:
        return {QStringLiteral("warehouse.sql"),        QStringLiteral("warehouse_inbound.sql"),
                QStringLiteral("warehouse_orders.sql"), QStringLiteral("warehouse_exit.sql"),
                QStringLiteral("warehouse_entry.sql"),  QStringLiteral("warehouse_replica_inbound.sql"),
                QStringLiteral("warehouse_dispatch.sql")};
    case SchemaKind::Documents:
        return {QStringLiteral("documents.sql"), QStringLiteral("documents_inbound.sql"),
                QStringLiteral("documents_replica_inbound.sql")};
    case SchemaKind::ZelkoDesk:
        return {QStringLiteral("zelkodesk.sql")};
    case SchemaKind::Dispenser:
        return {QStringLiteral("dispenser.sql"), QStringLiteral("dispenser_postcodes.sql"),
                QStringLiteral("dispenser_pallets.sql"), QStringLiteral("dispenser_preload.sql"),
                QStringLiteral("dispenser_special_parcels.sql")};
    }
    // Reached only for a value outside the enumerators; schemaScript then returns an empty script.
    return {};
}

} // namespace

QString schemaScript(SchemaKind kind) {
    // Runs before every read, so the resources are registered whichever entry point is called
    // first.
    initSchemaResources();
    QString script;
    for (const QString& name : scriptFiles(kind)) {
        // For example, UserDatabase opens ":/schema/user.sql".
        QFile file(QStringLiteral(":/schema/") + name);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("schema script missing: " + name.toStdString());
        // The newline keeps the last statement of one file from running into the first of the next
        // when a file has no trailing newline.
        script += QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
    }
    return script;
}

void applySchema(fb::Attachment& database, SchemaKind kind) {
    fb::SchemaApplier(database).apply(schemaScript(kind));
}

// Connects first and creates the file only when connecting fails. If creating also fails, the
// connect error is raised instead, because the file may exist but be unopenable.
void createOrUpgrade(fb::Attachment& database, const QString& path, SchemaKind kind, const QString& user,
                     const QString& password) {
    const fb::ConnectOptions login{user.toStdString(), password.toStdString()};
    try {
        database.connect(path.toStdString(), login);
    } catch (const fb::Error& notOpened) {
        try {
            database.create(path.toStdString(), login, fb::moduleCreateOptions());
        } catch (const fb::Error&) {
            // It exists but cannot be opened: that is the error worth reporting.
            throw notOpened;
        }
    }
    // Runs after both a fresh create and a plain connect.
    applySchema(database, kind);
}

} // namespace corvelane
