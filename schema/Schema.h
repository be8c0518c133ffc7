#pragma once

#include <QString>

namespace corvelane {

namespace fb {
class Attachment;
}

// The databases whose layout this project declares. The main archive is the module's own;
// the others belong to the host product and are declared as fixtures.
enum class SchemaKind { MainArchive, UserDatabase, Warehouse, Documents, Dispenser, ZelkoDesk };

// The DDL script of a database, as shipped in schema/.
QString schemaScript(SchemaKind kind);

// Creates what the database lacks of its layout; safe to run on every start.
void applySchema(fb::Attachment& database, SchemaKind kind);

// Opens the database file at `path` (creating it, UTF8, when missing) with the given login
// and brings it up to its layout.
void createOrUpgrade(fb::Attachment& database, const QString& path, SchemaKind kind, const QString& user,
                     const QString& password);

} // namespace corvelane
