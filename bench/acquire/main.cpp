// The acquisition benchmark's own programs; the "run" script beside this file drives them
// together with the command line. Each mode runs in a process of its own, so its time and
// peak memory are its own.
//
//   corvelane-acquire-bench generate LINES FILE
//       a shipment file (with a heading line) from the shipment file generator
//   corvelane-acquire-bench floor FILE ARCHIVE DISPENSER
//       the floor: every row the acquisition writes (pre-load, clients, shipments, cartons,
//       snapshots, orders in the main archive; pallets and their rows in the dispenser
//       archive), inserted by a bare loop with one prepared statement per table in one
//       transaction per database
//   corvelane-acquire-bench script FILE ARCHIVE DISPENSER SCRIPT
//       the same rows as an INSERT script for isql
//   corvelane-acquire-bench rows ARCHIVE DISPENSER
//       the number of rows of each table the acquisition writes, for the check
//   corvelane-acquire-bench server-install HOME
//       the demo installation in HOME with its main archive, warehouse, document and dispenser
//       databases each in a folder of its own whose dati.ini sends the connector to the Firebird
//       server on 127.0.0.1; prints the names on the server of the main archive and of the
//       dispenser archive
//   corvelane-acquire-bench writing FILE HOME
//       the writing stage alone on the demo installation in HOME, the file taken as the
//       integrated file (a breakdown of the acquisition's time)
//   corvelane-acquire-bench exit-setup HOME
//       gives the demo depositor in HOME the exit qualification and a pallet threshold of 10;
//       prints the File Number of the acquired file and its number of shipments
//   corvelane-acquire-bench exit-floor qualify|special HOME FILE_NUMBER
//       the floors of exit qualification and of the special parcels import: the same updates
//       (inserts) prepared once, in one transaction, without checks
//   corvelane-acquire-bench exit-clear HOME
//       empties COLLISPECIALI of the dispenser archive in HOME

#include "bench/shipfile/ShipmentFileGenerator.h"
#include "console/ImportConsole.h"
#include "frame/DataModule.h"
#include "frame/DbHelpers.h"
#include "frame/Formats.h"
#include "frame/HostContextFactory.h"
#include "frame/Installation.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "host/demo/DemoInstallation.h"
#include "intake/AcquisitionRequest.h"
#include "intake/AcquisitionWriter.h"
#include "intake/AnalysisFindings.h"
#include "intake/PostcodeTable.h"
#include "intake/PreparedFile.h"
#include "intake/ShipmentFields.h"
#include "intake/ShipmentFileReader.h"
#include "intake/ShipmentValue.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "replica/ReplicaFilePallets.h"
#include "warehouse/ImportColliSpeciali.h"
#include "warehouse/QualificazioneExit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

using namespace corvelane;

namespace {

// Every row an acquisition of a shipment file writes, table by table, derived from the file
// alone: one pre-load row per line; per shipment its client, its shipment row and its
// snapshot; per carton its row and its snapshot row; per shipment and order one order row;
// per pallet (a shipment's cartons with the same IDPLT) one header in the dispenser archive
// and one row per carton on it. The floor binds these rows to one prepared insert per table,
// the script writes them as INSERT statements: both write what the acquisition writes.
struct Table {
    enum Database { Archive, Dispenser };
    Database database;
    std::string name;
    std::vector<std::string> columns;
};

using Row = std::vector<FieldValue::Value>;

class FileRows {
public:
    enum Id { Preload, Client, Shipment, Carton, ShipmentSnapshot, CartonSnapshot, Order, Pallet, PalletRow };

    // Identifiers start after `base` so that the rows never meet the installation's own.
    explicit FileRows(qint64 base) : m_base(base) {
        const auto fields = [](std::vector<std::string> columns, std::optional<FieldLevel> level) {
            for (const ShipmentField& field : ShipmentFields::all())
                if (!level || field.level == *level)
                    columns.push_back(field.column);
            return columns;
        };
        m_tables = {
            {Table::Archive, "CORVELANE_PRELOAD", fields({"IDSESSIONE_PRELOAD", "ID"}, std::nullopt)},
            {Table::Archive, "CLIENTI",
             {"CODICE", "RAGSOC", "INDIRIZZO", "CAP", "CITTA", "EMAIL", "TELEFONO1", "PROVINCIA", "NAZIONE"}},
            {Table::Archive, "CORVELANE",
             fields({"ID", "DEFINIZIONEINIZIALE", "CODICECLIENTE", "TIPOINCASSO"}, FieldLevel::Master)},
            {Table::Archive, "CORVELANE_COLLI", fields({"ID_PRATICA", "PROGRESSIVO"}, FieldLevel::Detail)},
            {Table::Archive, "CORVELANE_ORIG",
             fields({"ID_SNAPSHOT", "TIPO", "DATAORA", "OPERATORE", "ID", "DEFINIZIONEINIZIALE", "CODICECLIENTE",
                     "TIPOINCASSO"},
                    FieldLevel::Master)},
            {Table::Archive, "CORVELANE_COLLI_ORIG",
             fields({"ID_SNAPSHOT", "ID_PRATICA", "PROGRESSIVO"}, FieldLevel::Detail)},
            {Table::Archive, "CORVELANE_ORDINI", {"ID", "IDPRATICA", "ORDINE", "NCOLLI"}},
            {Table::Dispenser, "PALLET_T",
             {"ID", "LINEA", "DEPOSITANTE", "SHIPMENTNUMBER", "CRTONPLT", "SEGNAPALLETKTW", "IDPLT", "LUPLT",
              "LAPLT", "HPLT", "VOLPLT", "PESOPLT", "TOTVOLPLT", "TOTPESOPLT", "OPERATORE"}},
            {Table::Dispenser, "PALLET_R", {"ID_PALLET", "CODICEKTW_CRT", "ID_SEQUENZA"}},
        };
    }

    const std::vector<Table>& tables() const { return m_tables; }

    // Hands every row to `sink` (table, values in the order of the table's columns); the
    // archive's rows come first, then the dispenser's. The number of lines, or -1 when the
    // file cannot be read.
    qint64 walk(const QString& path, const std::function<void(Id, const Row&)>& sink) {
        ShipmentFileReader reader(path);
        if (!reader.open(true))
            return -1;
        std::vector<FieldValue> values(ShipmentFields::Count + 1);
        struct Known {
            qint64 id;
            qint64 lastCarton = 0;
            std::map<QString, qint64> orders; // Order No -> cartons
        };
        std::unordered_map<qint64, Known> shipments; // Shipment No -> shipment
        std::vector<qint64> order;                    // Shipment No in order of creation
        struct PalletRows {
            Row header;
            qint64 cartons = 0;
        };
        std::map<std::pair<QString, QString>, PalletRows> pallets; // (Shipment No, IDPLT)
        const QDateTime at = QDateTime::currentDateTime();
        const QString tipo = at.toString(QStringLiteral("yyMMdd-hhmm")) + QStringLiteral("-ORIG");
        qint64 lines = 0;
        Row row, snapshot;
        const auto value = [&values](int position) { return values[size_t(position)].value; };
        const auto text = [&values](int position) {
            const auto* t = std::get_if<QString>(&values[size_t(position)].value);
            return t ? *t : QString();
        };
        const auto orNull = [](const QString& t) -> FieldValue::Value {
            return t.isEmpty() ? FieldValue::Value() : FieldValue::Value(t);
        };
        const auto measure = [&values](int position) {
            const auto* d = std::get_if<Decimal>(&values[size_t(position)].value);
            return d ? *d : Decimal();
        };
        while (reader.next()) {
            ++lines;
            for (const ShipmentField& field : ShipmentFields::all())
                values[size_t(field.position)] = ShipmentValue::read(field, reader.field(field.position));
            row.assign({qint64(1), m_base + lines});
            for (const ShipmentField& field : ShipmentFields::all())
                row.push_back(value(field.position));
            sink(Preload, row);

            const qint64 number = std::get<qint64>(values[ShipmentFields::ShipmentNo].value);
            auto found = shipments.find(number);
            if (found == shipments.end()) {
                const qint64 id = m_base + qint64(order.size()) + 1;
                found = shipments.emplace(number, Known{id}).first;
                order.push_back(number);
                const QString client = QStringLiteral("FL_") + padLeft(QString::number(id), 7, QLatin1Char('0'));
                row.assign({client, orNull(text(12).isEmpty() ? text(11) : text(12)), orNull(text(13)),
                            orNull(text(14)), orNull(text(15)), orNull(text(18).left(50)),
                            orNull(text(17).left(20)), orNull(text(35)), orNull(text(16).left(32))});
                sink(Client, row);
                row.assign({id, QStringLiteral("LIBERA"), client, FieldValue::Value()});
                for (const ShipmentField& field : ShipmentFields::all())
                    if (field.level == FieldLevel::Master)
                        row.push_back(value(field.position));
                sink(Shipment, row);
                snapshot.assign({id, tipo, at, qint64(1)});
                snapshot.insert(snapshot.end(), row.begin(), row.end());
                sink(ShipmentSnapshot, snapshot);
            }
            Known& shipment = found->second;
            const auto* quantity = std::get_if<qint64>(&values[ShipmentFields::Quantity].value);
            const qint64 cartons = std::max<qint64>(1, quantity ? *quantity : 1);
            shipment.orders[text(4)] += cartons;
            for (qint64 c = 0; c < cartons; ++c) {
                row.assign({shipment.id, ++shipment.lastCarton});
                for (const ShipmentField& field : ShipmentFields::all())
                    if (field.level == FieldLevel::Detail)
                        row.push_back(value(field.position));
                sink(Carton, row);
                snapshot.assign({shipment.id});
                snapshot.insert(snapshot.end(), row.begin(), row.end());
                sink(CartonSnapshot, snapshot);
            }
            // A pallet of the client's: the cartons of a shipment with the same IDPLT.
            const QString idplt = text(93);
            if (!idplt.trimmed().isEmpty()) {
                PalletRows& pallet = pallets[{QString::number(number), idplt}];
                if (pallet.cartons == 0)
                    pallet.header = {FieldValue::Value(), QStringLiteral("DEMO"), QStringLiteral("DEMO"),
                                     QString::number(number), value(62), FieldValue::Value(), idplt,
                                     measure(94), measure(95), measure(96), measure(97), measure(98),
                                     measure(99), measure(100), qint64(1)};
                pallet.cartons += cartons;
            }
        }
        qint64 next = m_base;
        for (const qint64 number : order)
            for (const auto& [reference, count] : shipments[number].orders) {
                row.assign({++next, shipments[number].id, orNull(reference), count});
                sink(Order, row);
            }
        next = m_base;
        qint64 sequence = m_base;
        for (auto& [key, pallet] : pallets) {
            ++next;
            pallet.header[0] = next;
            pallet.header[5] = QStringLiteral("PDEMO") + padLeft(QString::number(next), 7, QLatin1Char('0'));
            sink(Pallet, pallet.header);
            for (qint64 c = 0; c < pallet.cartons; ++c) {
                row.assign({next, FieldValue::Value(), ++sequence});
                sink(PalletRow, row);
            }
        }
        return lines;
    }

private:
    qint64 m_base;
    std::vector<Table> m_tables;
};

std::string insertOf(const Table& table) {
    std::string columns, values;
    for (const std::string& column : table.columns) {
        columns += (columns.empty() ? "" : ", ") + column;
        values += (values.empty() ? ":" : ", :") + column;
    }
    return "INSERT INTO " + table.name + " (" + columns + ") VALUES (" + values + ")";
}

void bind(fb::Statement& statement, const std::string& column, const FieldValue::Value& value) {
    std::visit(
        [&](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
                statement.setNull(column);
            else
                statement.set(column, v);
        },
        value);
}

std::unique_ptr<fb::Attachment> attach(const QString& database) {
    auto attachment = std::make_unique<fb::Attachment>();
    attachment->connect(database.toStdString(),
                        {defaultDatabaseUser().toStdString(), defaultDatabasePassword().toStdString()});
    return attachment;
}

// Identifiers above every one the installation holds.
qint64 baseOf(fb::Attachment& archive) {
    fb::Transaction transaction(archive);
    fb::Statement highest(transaction, "SELECT MAX(ID) FROM CORVELANE");
    return (highest.scalarInt() / 1000000 + 1) * 1000000;
}

int floor(const QString& file, const QString& archiveName, const QString& dispenserName) {
    auto archive = attach(archiveName);
    auto dispenser = attach(dispenserName);
    FileRows rows(baseOf(*archive));
    fb::Transaction archiveTransaction(*archive);
    fb::Transaction dispenserTransaction(*dispenser);
    std::vector<std::unique_ptr<fb::Statement>> inserts;
    for (const Table& table : rows.tables())
        inserts.push_back(std::make_unique<fb::Statement>(
            table.database == Table::Archive ? archiveTransaction : dispenserTransaction, insertOf(table)));
    const qint64 lines = rows.walk(file, [&](FileRows::Id id, const Row& row) {
        fb::Statement& insert = *inserts[size_t(id)];
        const Table& table = rows.tables()[size_t(id)];
        for (size_t i = 0; i < row.size(); ++i)
            bind(insert, table.columns[i], row[i]);
        insert.execute();
    });
    if (lines < 0)
        return 1;
    archiveTransaction.commit();
    dispenserTransaction.commit();
    return 0;
}

// A value as an SQL literal of the script.
QString literal(const FieldValue::Value& value) {
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return QStringLiteral("NULL");
            else if constexpr (std::is_same_v<T, QString>)
                return QLatin1Char('\'') + QString(v).replace(QLatin1Char('\''), QLatin1String("''")) +
                       QLatin1Char('\'');
            else if constexpr (std::is_same_v<T, qint64>)
                return QString::number(v);
            else if constexpr (std::is_same_v<T, Decimal>)
                return v.toString();
            else if constexpr (std::is_same_v<T, QDate>)
                return v.toString(QStringLiteral("''yyyy-MM-dd''"));
            else
                return v.toString(QStringLiteral("''yyyy-MM-dd HH:mm:ss''"));
        },
        value);
}

// The same rows as the floor's, as a script for isql: the archive's rows in one transaction,
// then the dispenser's in another.
int script(const QString& file, const QString& archiveName, const QString& dispenserName, const QString& path) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    qint64 base = 0;
    {
        auto archive = attach(archiveName);
        base = baseOf(*archive);
    }
    FileRows rows(base);
    QTextStream sql(&out);
    sql.setEncoding(QStringConverter::Utf8);
    const auto connect = [&](const QString& database) {
        sql << "CONNECT '" << database << "' USER '" << defaultDatabaseUser() << "' PASSWORD '"
            << defaultDatabasePassword() << "';\n";
    };
    sql << "SET NAMES UTF8;\nSET AUTODDL OFF;\n";
    connect(archiveName);
    std::vector<QString> heads;
    for (const Table& table : rows.tables()) {
        QString columns;
        for (const std::string& column : table.columns)
            columns += (columns.isEmpty() ? QString() : QStringLiteral(", ")) + QString::fromStdString(column);
        heads.push_back(QStringLiteral("INSERT INTO %1 (%2) VALUES (").arg(QString::fromStdString(table.name), columns));
    }
    bool onDispenser = false;
    const qint64 lines = rows.walk(file, [&](FileRows::Id id, const Row& row) {
        const Table& table = rows.tables()[size_t(id)];
        if (table.database == Table::Dispenser && !onDispenser) {
            sql << "COMMIT;\n";
            connect(dispenserName);
            onDispenser = true;
        }
        sql << heads[size_t(id)];
        for (size_t i = 0; i < row.size(); ++i)
            sql << (i ? ", " : "") << literal(row[i]);
        sql << ");\n";
    });
    if (lines < 0)
        return 1;
    sql << "COMMIT;\n";
    return 0;
}

// The number of rows of every table the acquisition writes, in the main archive and in the
// dispenser archive, one "TABLE COUNT" line each.
int rows(const QString& archiveName, const QString& dispenserName) {
    const FileRows plan(0);
    auto archive = attach(archiveName);
    auto dispenser = attach(dispenserName);
    fb::Transaction archiveTransaction(*archive);
    fb::Transaction dispenserTransaction(*dispenser);
    for (const Table& table : plan.tables()) {
        fb::Statement count(table.database == Table::Archive ? archiveTransaction : dispenserTransaction,
                            "SELECT COUNT(*) FROM " + table.name);
        std::printf("%s %lld\n", table.name.c_str(), static_cast<long long>(count.scalarInt()));
    }
    return 0;
}

class QuietInteraction : public Interaction {
public:
    void message(MessageKind, const QString& text) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    bool ask(const QString&, MessageKind) override { return true; }
    std::optional<QString> chooseFile(const FileRequest&) override { return std::nullopt; }
    bool review(const QString&, const QStringList&, bool) override { return false; }
    std::optional<QStringList> askFields(const QString&, const QString&, const QStringList&) override {
        return std::nullopt;
    }
    void memo(const QString& line) override { lines << line; }
    void clearMemo() override {}
    void progress(int) override {}
    QStringList lines;
};

void update(const QString& database, const char* sql, const QString& value) {
    fb::Attachment attachment;
    attachment.connect(database.toStdString(),
                       {defaultDatabaseUser().toStdString(), defaultDatabasePassword().toStdString()});
    fb::Transaction transaction(attachment);
    fb::Statement statement(transaction, sql);
    statement.set("VALORE", value);
    statement.execute();
    transaction.commit();
}

int serverInstall(const QString& home) {
    DemoInstallation demo(home);
    demo.create();
    const QString root = QDir(home).absolutePath() + QStringLiteral("/srv/");
    const auto move = [&root](const QString& from) {
        const QString name = QFileInfo(from).completeBaseName();
        const QString folder = root + name + QLatin1Char('/');
        QDir().mkpath(folder);
        const QString to = folder + QFileInfo(from).fileName();
        QFile::remove(to);
        if (!QFile::rename(from, to))
            throw std::runtime_error("cannot move " + from.toStdString());
        QFile ini(folder + QStringLiteral("dati.ini"));
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write dati.ini");
        ini.write(("[CONFIG]\r\nNome Server=127.0.0.1\r\nAlias=" + to + "\r\n").toUtf8());
        return to;
    };
    const QString archive = move(demo.mainArchive());
    const QString warehouse = move(demo.warehouseDatabase());
    const QString documents = move(demo.documentsDatabase());
    const QString dispenser = move(demo.dispenserArchive());
    update(demo.userDatabase(), "UPDATE TABSOFTDES SET VALORE = :VALORE WHERE PARAMETRO = 'Archivio'",
           archive);
    update(archive, "UPDATE TABX SET TESTO = :VALORE WHERE NOME = 'ArchivioLog' AND UTENTE IS NULL",
           warehouse);
    update(archive, "UPDATE TABX SET TESTO = :VALORE WHERE NOME = 'ArchivioSol' AND UTENTE IS NULL",
           documents);
    update(warehouse, "UPDATE TABX SET TESTO = :VALORE WHERE NOME = 'ArchivioDispenser' AND UTENTE IS NULL",
           dispenser);
    // The server runs as a user of its own.
    for (const QString& path : {archive, warehouse, documents, dispenser}) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                        QFileDevice::ReadOther | QFileDevice::WriteOther);
        QFile::setPermissions(QFileInfo(path).absolutePath(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                  QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                  QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    }
    std::printf("127.0.0.1:%s 127.0.0.1:%s\n", qPrintable(archive), qPrintable(dispenser));
    return 0;
}

int writing(const QString& file, const QString& home) {
    DemoInstallation(home).create();
    qputenv("CORVELANE_HOME", home.toUtf8());
    QuietInteraction ui;
    auto context = createHostContext(ui, DemoInstallation::kUserNumber, true);
    TDataModuleCorvelane dataModule(*context);
    ImportConsole console(dataModule, ui);
    console.start();
    AcquisitionRequest request;
    request.dataModule = &dataModule;
    request.dispenser = &console.DatabaseDispenser();
    request.ui = &ui;
    request.file = file;
    PreparedFile prepared;
    prepared.chosenFile = prepared.integratedFile = file;
    prepared.skipFirstLine = true;
    prepared.warehouse = std::make_unique<fb::Attachment>();
    prepared.warehouse->connect(
        DemoInstallation(home).warehouseDatabase().toStdString(),
        {defaultDatabaseUser().toStdString(), defaultDatabasePassword().toStdString()});
    prepared.depositor.read(*prepared.warehouse, QString::fromLatin1(DemoInstallation::kDepositor));
    prepared.postcodes = std::make_unique<PostcodeTable>(console.DatabaseDispenser());
    const AnalysisFindings findings;
    fb::Transaction transaction(context->IBDatabase1());
    AcquisitionWriter writer(std::make_unique<ReplicaFilePallets>());
    const auto start = std::chrono::steady_clock::now();
    const bool written = writer.write({request, prepared, findings, transaction, ui}).written;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const QString& line : ui.lines.mid(0, 20))
        std::fprintf(stderr, "%s\n", qPrintable(line));
    std::printf("writing_seconds %.3f\n", seconds);
    return written ? 0 : 1;
}

int exitSetup(const QString& home) {
    const DemoInstallation demo(home);
    {
        auto warehouse = attach(demo.warehouseDatabase());
        fb::Transaction t(*warehouse);
        warehouse->executeImmediate(t,
                                    "UPDATE CLIENTIDEP SET IMPORT_FIOCCO_QUALIFICA = 1, SOGLIAPALLET = 10");
        t.commit();
    }
    auto archive = attach(demo.mainArchive());
    fb::Transaction t(*archive);
    fb::Statement file(t, "SELECT CORVELANE_NAME, COUNT(*) FROM CORVELANE WHERE CORVELANE_NAME IS NOT NULL "
                          "GROUP BY CORVELANE_NAME");
    file.execute();
    if (!file.fetch())
        return 1;
    std::printf("%s %lld\n", qPrintable(file.text(0)), static_cast<long long>(file.integer(1)));
    return 0;
}

int exitFloor(const QString& kind, const QString& home, const QString& fileNumber) {
    const DemoInstallation demo(home);
    auto archive = attach(demo.mainArchive());
    fb::Transaction read(*archive);
    if (kind == QLatin1String("qualify")) {
        fb::Statement shipments(
            read,
            TQualificazioneExit::shipmentsSql(TQualificazioneExit::Variant::QuickTransfer).toStdString());
        fb::Statement update(read, TQualificazioneExit::updateSql().toStdString());
        shipments.set("FILE_NUMBER", fileNumber);
        shipments.execute();
        while (shipments.fetch()) {
            ExitShipment s{shipments.integer("ID"),
                           shipments.optInteger("TOT_QTY_SHIPMENT"),
                           shipments.optDecimal("COD"),
                           shipments.optInteger("TEL_CALL"),
                           !shipments.isNull("DELIVERY_TO_CUSTOMER"),
                           shipments.text("DELIVERY_NOTE"),
                           shipments.optInteger("DELIV_APPOINT")};
            update.set("SHIPM_TYPE", TQualificazioneExit::text(TQualificazioneExit::classify(s, 10)))
                .set("ID", s.id)
                .execute();
        }
        read.commit();
        return 0;
    }
    if (kind != QLatin1String("special"))
        return 2;
    auto dispenser = attach(demo.dispenserArchive());
    fb::Transaction write(*dispenser);
    fb::Statement cartons(read, TImportColliSpeciali::cartonsSql().toStdString());
    fb::Statement insert(write, TImportColliSpeciali::insertSql().toStdString());
    insert.set("ANNO", QStringLiteral("2026"))
        .set("MESE", QStringLiteral("01"))
        .set("GIORNO", QStringLiteral("01"));
    insert.set("LINEADEPOTRIX", QStringLiteral("DEMO")).set("DEPOSITANTE", QStringLiteral("DEMO"));
    insert.set("CORVELANE_NAME", fileNumber);
    cartons.set("FILE_NUMBER", fileNumber);
    cartons.execute();
    QSet<QString> seen; // a line's cartons share its barcode: one copy, as the import makes
    while (cartons.fetch()) {
        const QString code = cartons.text("CODICECARTONE");
        if (code.isEmpty() || seen.contains(code))
            continue;
        seen.insert(code);
        for (const char* column : {"CODICECARTONE", "QUALIFICACARTONE", "RAGSOC_DEST", "RAGSOC_CLI",
                                   "INDIRIZZO", "NAZIONE", "CAP", "CITTA", "PROVINCIA", "ALBARAN"})
            insert.set(column, cartons.optText(column));
        insert.set("TOTALE_CARTONI", cartons.integer("TOTALE_CARTONI"))
            .set("PLT_CLI", TImportColliSpeciali::palletMark(cartons.integer("CRT_ON_PLT"),
                                                             cartons.text("QUALIFICACARTONE")))
            .set("SHIPMENT_NUMBER", cartons.optInteger("PROG_NR"))
            .execute();
    }
    write.commit();
    return 0;
}

int exitClear(const QString& home) {
    auto dispenser = attach(DemoInstallation(home).dispenserArchive());
    fb::Transaction t(*dispenser);
    dispenser->executeImmediate(t, "DELETE FROM COLLISPECIALI");
    t.commit();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Formats::applyModuleFormats();
    const QStringList args = app.arguments();
    try {
        if (args.size() == 4 && args[1] == QLatin1String("generate"))
            return bench::ShipmentFileGenerator().write(args[3], args[2].toLongLong()) ? 0 : 1;
        if (args.size() == 5 && args[1] == QLatin1String("floor"))
            return floor(args[2], args[3], args[4]);
        if (args.size() == 6 && args[1] == QLatin1String("script"))
            return script(args[2], args[3], args[4], args[5]);
        if (args.size() == 4 && args[1] == QLatin1String("rows"))
            return rows(args[2], args[3]);
        if (args.size() == 3 && args[1] == QLatin1String("server-install"))
            return serverInstall(args[2]);
        if (args.size() == 4 && args[1] == QLatin1String("writing"))
            return writing(args[2], args[3]);
        if (args.size() == 3 && args[1] == QLatin1String("exit-setup"))
            return exitSetup(args[2]);
        if (args.size() == 5 && args[1] == QLatin1String("exit-floor"))
            return exitFloor(args[2], args[3], args[4]);
        if (args.size() == 3 && args[1] == QLatin1String("exit-clear"))
            return exitClear(args[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    std::fprintf(
        stderr,
        "usage: %s generate LINES FILE | floor FILE ARCHIVE DISPENSER | script FILE ARCHIVE DISPENSER SCRIPT | "
        "rows ARCHIVE DISPENSER | "
        "server-install HOME | writing FILE HOME | exit-setup HOME | exit-floor qualify|special HOME "
        "FILE_NUMBER | "
        "exit-clear HOME\n",
        argv[0]);
    return 2;
}
