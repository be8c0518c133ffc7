#include "schema/Schema.h"

#include "platform/db/Attachment.h"
#include "platform/db/SchemaApplier.h"

#include <QFile>

#include <stdexcept>

static void initSchemaResources() { Q_INIT_RESOURCE(schema); }

namespace corvelane {

QString schemaScript(SchemaKind kind) {
    initSchemaResources();
    const char* name = nullptr;
    switch (kind) {
    case SchemaKind::MainArchive:
        name = ":/schema/archive.sql";
        break;
    case SchemaKind::UserDatabase:
        name = ":/schema/user.sql";
        break;
    case SchemaKind::Warehouse:
        name = ":/schema/warehouse.sql";
        break;
    case SchemaKind::Documents:
        name = ":/schema/documents.sql";
        break;
    case SchemaKind::Dispenser:
        name = ":/schema/dispenser.sql";
        break;
    }
    QFile file(QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("schema script missing: ") + name);
    return QString::fromUtf8(file.readAll());
}

void applySchema(fb::Attachment& database, SchemaKind kind) {
    fb::SchemaApplier(database).apply(schemaScript(kind));
}

void createOrUpgrade(fb::Attachment& database, const QString& path, SchemaKind kind, const QString& user,
                     const QString& password) {
    const fb::ConnectOptions login{user.toStdString(), password.toStdString()};
    try {
        database.connect(path.toStdString(), login);
    } catch (const fb::Error& notOpened) {
        try {
            database.create(path.toStdString(), login);
        } catch (const fb::Error&) {
            // It exists but cannot be opened: that is the error worth reporting.
            throw notOpened;
        }
    }
    applySchema(database, kind);
}

} // namespace corvelane
