// The acquisition benchmark's own programs; the "run" script beside this file drives them
// together with the command line. Each mode runs in a process of its own, so its time and
// peak memory are its own.
//
//   corvelane-acquire-bench generate LINES FILE
//       a shipment file (with a heading line) from the shipment file generator
//   corvelane-acquire-bench floor FILE DATABASE
//       the floor: the pre-load, shipment, client and carton rows the acquisition writes,
//       inserted by a bare loop with one prepared statement per table in one transaction
//   corvelane-acquire-bench script FILE DATABASE SCRIPT
//       the same rows as an INSERT script for isql, connecting to DATABASE
//   corvelane-acquire-bench rows DATABASE
//       the number of rows of the tables the acquisition writes, for the report
//   corvelane-acquire-bench server-install HOME
//       the demo installation in HOME with its main archive, warehouse, document and dispenser
//       databases each in a folder of its own whose dati.ini sends the connector to the Firebird
//       server on 127.0.0.1; prints the main archive's name on the server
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
#include <string>
#include <vector>

using namespace corvelane;

namespace {

// Which rows a shipment file gives, in the order the acquisition writes them: one pre-load
// row per line; per shipment one client and one shipment row; per line as many carton rows
// as its quantity says.
class Rows {
public:
    struct Sink {
        std::function<void(qint64 id, const std::vector<FieldValue>& values)> preload;
        std::function<void(qint64 id, const QString& client, const std::vector<FieldValue>& values)> shipment;
        // The line's cartons, numbered from `first`.
        std::function<void(qint64 id, int first, qint64 count, const std::vector<FieldValue>& values)>
            cartons;
    };

    static qint64 walk(const QString& path, const Sink& sink) {
        ShipmentFileReader reader(path);
        if (!reader.open(true))
            return -1;
        std::vector<FieldValue> values(ShipmentFields::Count + 1);
        std::map<qint64, std::pair<qint64, int>> shipments; // Shipment No -> id, last carton
        qint64 lines = 0, nextShipment = 0, nextClient = 0;
        while (reader.next()) {
            ++lines;
            for (const ShipmentField& field : ShipmentFields::all())
                values[size_t(field.position)] = ShipmentValue::read(field, reader.field(field.position));
            sink.preload(lines, values);
            const qint64 number = std::get<qint64>(values[ShipmentFields::ShipmentNo].value);
            auto found = shipments.find(number);
            if (found == shipments.end()) {
                const QString client =
                    QStringLiteral("IN_") + padLeft(QString::number(++nextClient), 7, QLatin1Char('0'));
                found = shipments.emplace(number, std::make_pair(++nextShipment, 0)).first;
                sink.shipment(found->second.first, client, values);
            }
            const auto* quantity = std::get_if<qint64>(&values[ShipmentFields::Quantity].value);
            const qint64 cartons = std::max<qint64>(1, quantity ? *quantity : 1);
            sink.cartons(found->second.first, found->second.second + 1, cartons, values);
            found->second.second += int(cartons);
        }
        return lines;
    }
};

std::string columnsOf(FieldLevel level, bool all, const char* prefix) {
    std::string columns;
    for (const ShipmentField& field : ShipmentFields::all())
        if (all || field.level == level)
            columns += std::string(", ") + prefix + field.column;
    return columns;
}

void bind(fb::Statement& statement, const ShipmentField& field, const FieldValue& value) {
    std::visit(
        [&](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
                statement.setNull(field.column);
            else
                statement.set(field.column, v);
        },
        value.value);
}

int floor(const QString& file, const QString& database) {
    fb::Attachment archive;
    archive.connect(database.toStdString(),
                    {defaultDatabaseUser().toStdString(), defaultDatabasePassword().toStdString()});
    fb::Transaction transaction(archive);
    fb::Statement preload(transaction, "INSERT INTO CORVELANE_PRELOAD (IDSESSIONE_PRELOAD, ID" +
                                           columnsOf(FieldLevel::Master, true, "") + ") VALUES (1, :ID" +
                                           columnsOf(FieldLevel::Master, true, ":") + ")");
    fb::Statement client(transaction,
                         "INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CAP, CITTA, EMAIL, "
                         "TELEFONO1, PROVINCIA, NAZIONE) VALUES (:CODICE, :RAGSOC, :INDIRIZZO, :CAP, "
                         ":CITTA, :EMAIL, :TELEFONO1, :PROVINCIA, :NAZIONE)");
    fb::Statement shipment(
        transaction, "INSERT INTO CORVELANE (ID, CODICECLIENTE" + columnsOf(FieldLevel::Master, false, "") +
                         ") VALUES (:ID, :CLIENTE" + columnsOf(FieldLevel::Master, false, ":") + ")");
    fb::Statement carton(transaction, "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO" +
                                          columnsOf(FieldLevel::Detail, false, "") +
                                          ") VALUES (:ID, :PROGRESSIVO" +
                                          columnsOf(FieldLevel::Detail, false, ":") + ")");
    const auto text = [](const std::vector<FieldValue>& values, int position) {
        const auto* t = std::get_if<QString>(&values[size_t(position)].value);
        return t ? std::optional<QString>(*t) : std::nullopt;
    };
    Rows::Sink sink;
    sink.preload = [&](qint64 id, const std::vector<FieldValue>& values) {
        preload.set("ID", id);
        for (const ShipmentField& field : ShipmentFields::all())
            bind(preload, field, values[size_t(field.position)]);
        preload.execute();
    };
    sink.shipment = [&](qint64 id, const QString& code, const std::vector<FieldValue>& values) {
        const auto name = text(values, 12) ? text(values, 12) : text(values, 11);
        client.set("CODICE", code).set("RAGSOC", name).set("INDIRIZZO", text(values, 13));
        client.set("CAP", text(values, 14)).set("CITTA", text(values, 15)).set("PROVINCIA", text(values, 35));
        client.set("EMAIL", text(values, 18).value_or(QString()).left(50));
        client.set("TELEFONO1", text(values, 17).value_or(QString()).left(20));
        client.set("NAZIONE", text(values, 16).value_or(QString()).left(32));
        client.execute();
        shipment.set("ID", id).set("CLIENTE", code);
        for (const ShipmentField& field : ShipmentFields::all())
            if (field.level == FieldLevel::Master)
                bind(shipment, field, values[size_t(field.position)]);
        shipment.execute();
    };
    sink.cartons = [&](qint64 id, int first, qint64 count, const std::vector<FieldValue>& values) {
        carton.set("ID", id);
        for (const ShipmentField& field : ShipmentFields::all())
            if (field.level == FieldLevel::Detail)
                bind(carton, field, values[size_t(field.position)]);
        for (qint64 c = 0; c < count; ++c) {
            carton.set("PROGRESSIVO", first + c);
            carton.execute();
        }
    };
    const qint64 lines = Rows::walk(file, sink);
    if (lines < 0)
        return 1;
    transaction.commit();
    return 0;
}

// A value as an SQL literal of the script.
QString literal(const FieldValue& value) {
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
        value.value);
}

QString literal(const std::optional<QString>& text) {
    return text ? literal(FieldValue{*text, FieldValue::Status::Ok}) : QStringLiteral("NULL");
}

int script(const QString& file, const QString& database, const QString& path) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream sql(&out);
    sql.setEncoding(QStringConverter::Utf8);
    sql << "SET NAMES UTF8;\nCONNECT '" << database << "' USER '" << defaultDatabaseUser() << "' PASSWORD '"
        << defaultDatabasePassword() << "';\nSET AUTODDL OFF;\n";
    const QString preloadColumns = QStringLiteral("INSERT INTO CORVELANE_PRELOAD (IDSESSIONE_PRELOAD, ID") +
                                   QString::fromStdString(columnsOf(FieldLevel::Master, true, "")) +
                                   QStringLiteral(") VALUES (1, ");
    const QString shipmentColumns = QStringLiteral("INSERT INTO CORVELANE (ID, CODICECLIENTE") +
                                    QString::fromStdString(columnsOf(FieldLevel::Master, false, "")) +
                                    QStringLiteral(") VALUES (");
    const QString cartonColumns = QStringLiteral("INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO") +
                                  QString::fromStdString(columnsOf(FieldLevel::Detail, false, "")) +
                                  QStringLiteral(") VALUES (");
    const auto text = [](const std::vector<FieldValue>& values, int position) {
        const auto* t = std::get_if<QString>(&values[size_t(position)].value);
        return t ? std::optional<QString>(*t) : std::nullopt;
    };
    const auto values = [](const std::vector<FieldValue>& row, std::optional<FieldLevel> level) {
        QString list;
        for (const ShipmentField& field : ShipmentFields::all())
            if (!level || field.level == *level)
                list += QStringLiteral(", ") + literal(row[size_t(field.position)]);
        return list;
    };
    Rows::Sink sink;
    sink.preload = [&](qint64 id, const std::vector<FieldValue>& row) {
        sql << preloadColumns << id << values(row, std::nullopt) << ");\n";
    };
    sink.shipment = [&](qint64 id, const QString& code, const std::vector<FieldValue>& row) {
        const auto name = text(row, 12) ? text(row, 12) : text(row, 11);
        sql << "INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CAP, CITTA, EMAIL, TELEFONO1, PROVINCIA, "
               "NAZIONE) "
               "VALUES ('"
            << code << "', " << literal(name) << ", " << literal(text(row, 13)) << ", "
            << literal(text(row, 14)) << ", " << literal(text(row, 15)) << ", "
            << literal(text(row, 18).value_or(QString()).left(50)) << ", "
            << literal(text(row, 17).value_or(QString()).left(20)) << ", " << literal(text(row, 35)) << ", "
            << literal(text(row, 16).value_or(QString()).left(32)) << ");\n";
        sql << shipmentColumns << id << ", '" << code << "'" << values(row, FieldLevel::Master) << ");\n";
    };
    sink.cartons = [&](qint64 id, int first, qint64 count, const std::vector<FieldValue>& row) {
        const QString detail = values(row, FieldLevel::Detail) + QStringLiteral(");\n");
        for (qint64 c = 0; c < count; ++c)
            sql << cartonColumns << id << ", " << (first + c) << detail;
    };
    if (Rows::walk(file, sink) < 0)
        return 1;
    sql << "COMMIT;\n";
    return 0;
}

int rows(const QString& database) {
    fb::Attachment archive;
    archive.connect(database.toStdString(),
                    {defaultDatabaseUser().toStdString(), defaultDatabasePassword().toStdString()});
    fb::Transaction transaction(archive);
    for (const char* table : {"CORVELANE_PRELOAD", "CORVELANE", "CORVELANE_COLLI", "CLIENTI",
                              "CORVELANE_ORDINI", "CORVELANE_ORIG", "CORVELANE_COLLI_ORIG"}) {
        fb::Statement count(transaction, std::string("SELECT COUNT(*) FROM ") + table);
        std::printf("%s %lld\n", table, static_cast<long long>(count.scalarInt()));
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
    std::printf("127.0.0.1:%s\n", qPrintable(archive));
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

std::unique_ptr<fb::Attachment> attach(const QString& database) {
    auto attachment = std::make_unique<fb::Attachment>();
    attachment->connect(database.toStdString(),
                        {defaultDatabaseUser().toStdString(), defaultDatabasePassword().toStdString()});
    return attachment;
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
        if (args.size() == 4 && args[1] == QLatin1String("floor"))
            return floor(args[2], args[3]);
        if (args.size() == 5 && args[1] == QLatin1String("script"))
            return script(args[2], args[3], args[4]);
        if (args.size() == 3 && args[1] == QLatin1String("rows"))
            return rows(args[2]);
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
        "usage: %s generate LINES FILE | floor FILE DATABASE | script FILE DATABASE SCRIPT | rows DATABASE | "
        "server-install HOME | writing FILE HOME | exit-setup HOME | exit-floor qualify|special HOME "
        "FILE_NUMBER | "
        "exit-clear HOME\n",
        argv[0]);
    return 2;
}
