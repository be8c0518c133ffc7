/*
 * Provides a fixture with two Firebird databases created in a test folder: a main archive of
 * shipments and cartons, and a dispenser archive for pallets. Helpers seed them, run SQL, read one
 * column back and build importer settings that point at both databases. Each insert helper commits
 * its own transaction, so seeded data is already committed when the code under test runs.
 */
#include "tests/replica/PalletFixture.h"

#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/DatabaseQueries.h"

#include <optional>

namespace corvelane::test {

namespace {

// Turns an optional decimal literal into a bind value: a null pointer binds SQL null, and any
// other text is parsed and taken as a valid decimal.
std::optional<Decimal> decimal(const char* text) {
    if (!text)
        return std::nullopt;
    return Decimal::parse(QString::fromLatin1(text)).value();
}

// A null pointer binds SQL null, while an empty string stays an empty text.
std::optional<QString> text(const char* value) {
    return value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt;
}

} // namespace

void PalletDatabases::SetUp() {
    // Both databases are created before either is opened, and tests may reopen dispenser.fdb by
    // path to get a second connection.
    createDatabase(folder.file(QStringLiteral("main.fdb")), SchemaKind::MainArchive);
    createDatabase(folder.file(QStringLiteral("dispenser.fdb")), SchemaKind::Dispenser);
    main = openDatabase(folder.file(QStringLiteral("main.fdb")));
    dispenser = openDatabase(folder.file(QStringLiteral("dispenser.fdb")));
}

void PalletDatabases::addShipment(int id, const QString& file, int progNr, const char* crtOnPlt,
                                  const char* totVolPlt, const char* totPesoPlt) {
    fb::Transaction t(*main);
    fb::Statement insert(
        t, "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, CRT_ON_PLT, TOTVOLPLT, TOTPESOPLT) "
           "VALUES (:ID, :NAME, :PROG_NR, :CRT_ON_PLT, :TOTVOLPLT, :TOTPESOPLT)");
    insert.set("ID", id).set("NAME", file).set("PROG_NR", progNr);
    // CRT_ON_PLT stays null when no count is given, and the pallet header's CRTONPLT then stays
    // null too.
    insert.set("CRT_ON_PLT", crtOnPlt ? std::optional<int>(QByteArray(crtOnPlt).toInt()) : std::nullopt);
    insert.set("TOTVOLPLT", decimal(totVolPlt)).set("TOTPESOPLT", decimal(totPesoPlt));
    insert.execute();
    t.commit();
}

void PalletDatabases::addCarton(const PalletCarton& c) {
    fb::Transaction t(*main);
    fb::Statement insert(t,
                         "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA, "
                         "BARCODE_CLIENT, IDPLT, LUPLT, LAPLT, HPLT, VOLPLT, PESOPLT) VALUES (:ID_PRATICA, "
                         ":PROGRESSIVO, :CODICE10_ORSETA, :BARCODE_CLIENT, :IDPLT, :LUPLT, :LAPLT, :HPLT, "
                         ":VOLPLT, :PESOPLT)");
    insert.set("ID_PRATICA", c.shipmentId).set("PROGRESSIVO", c.progressivo);
    // The carton barcode goes to CODICE10_ORSETA, the column the CartonBarcode source reads.
    insert.set("CODICE10_ORSETA", text(c.barcode)).set("BARCODE_CLIENT", text(c.clientBarcode));
    insert.set("IDPLT", text(c.idplt));
    insert.set("LUPLT", decimal(c.luplt)).set("LAPLT", decimal(c.laplt)).set("HPLT", decimal(c.hplt));
    insert.set("VOLPLT", decimal(c.volplt)).set("PESOPLT", decimal(c.pesoplt));
    insert.execute();
    t.commit();
}

void PalletDatabases::run(fb::Attachment& database, const char* sql) {
    test::execute(database, QString::fromUtf8(sql));
}

// Returns the first column of every fetched row as text, with null shown as "-", so a result
// compares directly with a plain list.
QStringList PalletDatabases::column(fb::Attachment& database, const char* select) {
    fb::Transaction t(database);
    fb::Statement query(t, select);
    query.execute();
    QStringList values;
    while (query.fetch())
        values << query.optText(0).value_or(QStringLiteral("-"));
    return values;
}

// The company, user number and prefix set here reappear as LINEA, OPERATORE 5 and the XY in the
// pallet marks checked by the writing tests.
TPalletImporter::Settings PalletDatabases::settings(const QString& depositor) const {
    TPalletImporter::Settings s;
    s.company = QStringLiteral("Demo S.r.l.");
    s.depositor = depositor;
    s.cartonMarkPrefix = QStringLiteral("XY");
    s.userNumber = 5;
    s.mainArchive = main.get();
    s.dispenserArchive = dispenser.get();
    s.barcodeSource = TPalletComposer::CartonBarcode;
    return s;
}

} // namespace corvelane::test
