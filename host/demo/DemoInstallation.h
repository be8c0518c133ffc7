#pragma once

#include <QString>

namespace corvelane {

// A self-contained installation for trying the module and for its end-to-end tests: in the
// given folder, the user database with the demo user (number 1) and the user's main archive,
// the host product's warehouse and document databases and the dispenser archive, all
// embedded database files, and a small Replica database (an SQLite file). Running it again
// keeps existing data and only adds what an older demo lacks.
class DemoInstallation {
public:
    static constexpr int kUserNumber = 1;
    static constexpr const char* kUserName = "demo";
    static constexpr const char* kCompany = "Demo S.r.l.";
    // The depositor of the demo (DepositanteDepotrix) and its carton sign.
    static constexpr const char* kDepositor = "DEMO";
    static constexpr const char* kCartonSign = "DM";
    // Parcel entry: the sample inbound document, the entry pallet and the document sign.
    static constexpr int kSampleDocument = 1;
    static constexpr const char* kEntryPallet = "PAL-DEMO";
    static constexpr const char* kDocumentSign = "DMI";
    // The company code of the demo's rows in its Replica database (cu2_codsoc).
    static constexpr const char* kReplicaCompany = "DEMO";

    explicit DemoInstallation(QString home);

    void create();
    // What the demo shows beyond the installation itself, added once: contact lines,
    // classifications and actions, the Orbitransit contact settings and shipments waiting for
    // the Orbitransit export with their cartons and stock rows. Tests start without them.
    void addSamples();

    QString userDatabase() const { return m_home + QStringLiteral("user/user.fdb"); }
    QString mainArchive() const { return m_home + QStringLiteral("dati/archivio.fdb"); }
    QString warehouseDatabase() const { return m_home + QStringLiteral("dati/magazzino.fdb"); }
    QString documentsDatabase() const { return m_home + QStringLiteral("dati/documenti.fdb"); }
    QString dispenserArchive() const { return m_home + QStringLiteral("dati/dispenser.fdb"); }
    // The ZelkoDesk archive, with the delivery data types and collection types the settings
    // form looks up.
    QString zelkoDeskArchive() const { return m_home + QStringLiteral("dati/zelkodesk.fdb"); }
    // The demo's Replica database, an SQLite file reached through the SQLite3 ODBC driver, and
    // the ODBC string the demo stores in ParametroConnReplica.
    QString replicaDatabase() const { return m_home + QStringLiteral("dati/replica.db"); }
    QString replicaConnectionString() const;
    // The folder of the Replica files the Import from Replica writes (DirFileReplica).
    QString replicaFolder() const { return m_home + QStringLiteral("replica/"); }

private:
    void createHostDatabases(const QString& user, const QString& password);

    QString m_home;
};

} // namespace corvelane
