// The warehouse file import benchmark; the "run" script beside this file drives it.
//
//   corvelane-stock-bench fill-file LINES FOLDER
//       a demo installation in FOLDER and FOLDER/stock.csv, a warehouse file of LINES parcels
//   corvelane-stock-bench load FOLDER
//       "Acquisisci" of the section "Magazzino" on that file, answered Yes
//   corvelane-stock-bench load-floor FOLDER
//       the same rows written bare: each line split and its values converted, one insert
//       prepared once, one transaction, no messages
//   corvelane-stock-bench fill-rs PARCELS FOLDER
//       a demo installation in FOLDER whose host databases hold PARCELS parcels in status "RS",
//       fifty to an inbound document
//   corvelane-stock-bench copy FOLDER
//       "Ottieni RS da Depotrix", answered Yes
//   corvelane-stock-bench copy-floor FOLDER
//       the same rows written bare: the documents read once, the parcels query, one insert per
//       parcel prepared once, one transaction, no presence check
//   every mode but the fills prints "seconds peak-resident-KB rows"

#include "bench/support/BenchRun.h"
#include "frame/Formats.h"
#include "frame/HostContextFactory.h"
#include "frame/Installation.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "host/demo/DemoInstallation.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/Decimal.h"
#include "warehouse/RsParcelCopy.h"
#include "warehouse/StockFile.h"
#include "warehouse/StockFileLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

using namespace corvelane;

namespace {

// Parcels per inbound document. Both fills use it, so document numbering in each follows i / 50.
constexpr int kParcelsPerDocument = 50;

QString stockFile(const QString& home) {
    return home + QStringLiteral("stock.csv");
}

void fillFile(const QString& path, int lines) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    for (int i = 0; i < lines; ++i) {
        // QString::arg replaces every occurrence of the lowest remaining placeholder, so one %2
        // value fills the CMR, TRK and ORD codes alike. For i = 123 this gives document 1002,
        // CMR2, column value 223, PLT000006, ORS00000123 and ZK00000123, and PRD123.
        const QString line =
            QStringLiteral(
                "%1;05.03.2024;CMR%2;;;TRK%2;;;ST;2;40;50;%3;PLT%4;ORS%5;ORD%2;PRD%6;ZK%5;"
                "Stivaletto nero %6;Assort. 36-41;1.234,50;AB123CD;0,045;12;6,500;F;CLI1;FOR1;SCARPE;\r\n")
                .arg(1000 + i / kParcelsPerDocument)
                .arg(i / kParcelsPerDocument)
                .arg(100 + i % 900)
                .arg(i / 20, 6, 10, QLatin1Char('0'))
                .arg(i, 8, 10, QLatin1Char('0'))
                .arg(i % 300);
        // Every character here is ASCII, so the Latin-1 conversion loses nothing.
        file.write(line.toLatin1());
    }
}

// The rows of the file written bare.
qint64 loadFloor(const DemoInstallation& demo, const QString& path) {
    // One connection, one transaction and one statement are prepared before the loop, and all rows
    // commit together only at the end.
    fb::Attachment archive;
    archive.connect(demo.mainArchive().toStdString(), bench::login());
    fb::Transaction transaction(archive);
    fb::Statement insert(transaction, StockFile::insertSql().toStdString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    qint64 rows = 0;
    while (!file.atEnd()) {
        // trimmed strips the CR LF. The trailing ';' of each line still yields one extra empty
        // value, which the size check allows.
        const QStringList values = QString::fromLatin1(file.readLine()).trimmed().split(QLatin1Char(';'));
        // Lines with fewer values than the field count, such as a blank last line, are skipped and
        // not counted.
        if (values.size() < StockFile::kFieldCount)
            continue;
        for (const StockFile::Field& field : StockFile::fields()) {
            // Field numbers are one-based positions in the split line.
            QString value = values[field.number - 1];
            switch (field.kind) {
            case StockFile::Kind::Text:
                // An empty text binds NULL rather than an empty string.
                insert.set(field.column, value.isEmpty() ? std::optional<QString>() : value);
                break;
            case StockFile::Kind::Integer:
                // Dots are thousand separators, so "1.234" becomes 1234; text that does not parse
                // binds 0.
                insert.set(field.column, value.remove(QLatin1Char('.')).toLongLong());
                break;
            case StockFile::Kind::Decimal:
                // Dots are removed and the comma is the decimal point, so "1.234,50" parses as
                // 1234.50. A failed parse binds a default Decimal.
                insert.set(
                    field.column,
                    Decimal::parse(value.remove(QLatin1Char('.')), QLatin1Char(',')).value_or(Decimal()));
                break;
            case StockFile::Kind::Date:
                // Day.month.year, as the fill writes it; text in any other form gives an invalid
                // QDate.
                insert.set(field.column, QDate::fromString(value, QStringLiteral("dd.MM.yyyy")));
                break;
            }
        }
        insert.execute();
        ++rows;
    }
    transaction.commit();
    return rows;
}

// Writes parcels rows in status RS. When i is a multiple of 50, a document header, an inbound
// entry and a pallet are written, all coded 100000 + i / 50, and each parcel refers to that code.
// For i = 120 the parcel code is 1000120, its label RS00000120, and its document 100002, whose
// rows were written at i = 100.
void fillRs(const DemoInstallation& demo, int parcels) {
    fb::Attachment warehouse;
    warehouse.connect(demo.warehouseDatabase().toStdString(), bench::login());
    fb::Attachment documents;
    documents.connect(demo.documentsDatabase().toStdString(), bench::login());
    // Two databases need two transactions; the warehouse one commits before the documents one.
    fb::Transaction w(warehouse);
    fb::Transaction d(documents);
    fb::Statement header(d, "INSERT INTO DOCSOL (CODICE, NUMERODOC, DATADOC, CMR_REF_FILE_1, REF_TRUCK1, "
                            "TOTALEPALLET, NUMEROCARTONI, TARGACAMION) "
                            "VALUES (:CODICE, :NUMERO, '2024-03-05', 'CMR', 'TRK', 2, 50, 'AB123CD')");
    // Both ID and RIFDOCSOL take :ID, so each inbound entry points to the header with the same
    // code.
    fb::Statement entry(w,
                        "INSERT INTO INDOC (ID, DEPOSITANTE, RIFDOCSOL, CAUSALE, CODICEFORNITOREPROVENIENZA) "
                        "VALUES (:ID, 'DEMO', :ID, 'Fornitura F', 'FOR1')");
    fb::Statement pallet(w, "INSERT INTO PALLET (CODICE, SEGNAPALLET, CODICEDEPOSITANTE, POSIZIONE) "
                            "VALUES (:CODICE, :SEGNA, 'DEMO', :POSIZIONE)");
    fb::Statement parcel(
        w, "INSERT INTO DETTCOLL (CODICECOLLO, DEPOSITANTE, CODICEABARRE, CODICEABARREDEP, "
           "PALLET, PRODCOLLO, CODICEDOCUMENTOINGRESSO, STATUS, RIFERIMENTOSPEDIZIONE1) "
           "VALUES (:CODICE, 'DEMO', :ETICHETTA, :DEP, :PALLET, 'BENCHPROD', :DOC, 'RS', 'SPED')");
    // The single product that every parcel names through PRODCOLLO 'BENCHPROD'.
    w.attachment().executeImmediate(
        w, "INSERT INTO PRODCOL (CODICEPRODCOLLO, CODICEDEPOSITANTE, DESCRIZIONE, "
           "DESCRIZIONE2, CLASSIFICAZIONE2, VALORE, PESO, VOLUMEMCB, QUANTITAMERCEDEFAULT) "
           "VALUES ('BENCHPROD', 'DEMO', 'Stivaletto', 'Assort.', 'SCARPE', 1234.5, 6.5, "
           "0.045, 12)");
    for (int i = 0; i < parcels; ++i) {
        const int document = 100000 + i / kParcelsPerDocument;
        if (i % kParcelsPerDocument == 0) {
            header.set("CODICE", document).set("NUMERO", QString::number(document)).execute();
            entry.set("ID", document).execute();
            pallet.set("CODICE", document).set("SEGNA", QStringLiteral("PLT%1").arg(document));
            // The position is i % 900 taken at the first parcel of each document.
            pallet.set("POSIZIONE", QString::number(i % 900)).execute();
        }
        parcel.set("CODICE", 1000000 + i)
            .set("ETICHETTA", QStringLiteral("RS%1").arg(i, 8, 10, QLatin1Char('0')))
            .set("DEP", QStringLiteral("D%1").arg(i))
            .set("PALLET", document)
            .set("DOC", document)
            .execute();
    }
    w.commit();
    d.commit();
}

// The RS rows written bare.
qint64 copyFloor(const DemoInstallation& demo) {
    // Reads every DOCSOL header into memory once, keyed by CODICE. It then streams the parcels
    // query and binds each row to one prepared insert within a single archive transaction.
    fb::Attachment archive;
    archive.connect(demo.mainArchive().toStdString(), bench::login());
    fb::Attachment warehouse;
    warehouse.connect(demo.warehouseDatabase().toStdString(), bench::login());
    fb::Attachment documents;
    documents.connect(demo.documentsDatabase().toStdString(), bench::login());
    struct Header {
        QString number, truck, cmr, ref;
        QDate date;
        qint64 pallets = 0, cartons = 0;
    };
    QHash<qint64, Header> headers;
    {
        // The block limits the documents transaction and its statement to the header read.
        fb::Transaction d(documents);
        fb::Statement all(d, "SELECT CODICE, NUMERODOC, TARGACAMION, CMR_REF_FILE_1, REF_TRUCK1, DATADOC, "
                             "TOTALEPALLET, NUMEROCARTONI FROM DOCSOL");
        all.execute();
        while (all.fetch())
            headers.insert(all.integer(0), {all.text(1), all.text(2), all.text(3), all.text(4), all.date(5),
                                            all.integer(6), all.integer(7)});
    }
    fb::Transaction transaction(archive);
    fb::Statement insert(transaction, StockFile::insertSql().toStdString());
    fb::Transaction read(warehouse);
    // Column positions follow parcelsSql; column 15 is the key used to look up headers.
    fb::Statement parcels(read, RsParcelCopy::parcelsSql().toStdString());
    parcels.execute();
    qint64 rows = 0;
    while (parcels.fetch()) {
        // A code missing from headers yields a default Header: empty texts, zero counts and a null
        // date.
        const Header h = headers.value(parcels.integer(15));
        // The parcel code is cut to ten characters. REF_POSITION is column 3 read as a number,
        // which is 0 when the text is not numeric.
        insert.set("ZELKOCARGO", parcels.text(0).left(10))
            .set("DOC_ENTRATA", h.number)
            .set("DATA", h.date)
            .set("CMR_REF_FILE_1", h.cmr)
            .set("TRUCK_REF_1", h.ref)
            .set("SERVICE", "RS")
            .set("CMR_NR_PLT", h.pallets)
            .set("CMR_NR_CRT", h.cartons)
            .set("VERIFIED_CRT", parcels.integer(16))
            .set("REF_POSITION", parcels.text(3).toLongLong())
            .set("PALLET", parcels.optText(4))
            .set("BARCODE_ORSETA", parcels.optText(1))
            .set("REF_ORDER", parcels.optText(17))
            .set("BARCODE_10", parcels.optText(2))
            .set("MODEL_COLOR", parcels.optText(5))
            .set("ASSORTMENT", parcels.optText(6))
            .set("GOODS_VALUE", parcels.optDecimal(8))
            .set("CARRIER", h.truck)
            .set("VOLUME", parcels.optDecimal(10))
            .set("QTY", parcels.optDecimal(7))
            .set("WEIGHT", parcels.optDecimal(9))
            .set("ARRIVAL", "F")
            .set("SENDERCLI", parcels.optText(12))
            .set("SENDERFOR", parcels.optText(13))
            .set("PROD_TYPE", parcels.optText(14))
            .execute();
        ++rows;
    }
    transaction.commit();
    return rows;
}

} // namespace

// Fill modes take a count and a folder, the other modes only a folder; the folder is always the
// last argument.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.size() > 1 ? args[1] : QString();
    const bool filling =
        args.size() == 4 && (mode == QLatin1String("fill-file") || mode == QLatin1String("fill-rs"));
    const bool running =
        args.size() == 3 && (mode == QLatin1String("load") || mode == QLatin1String("load-floor") ||
                             mode == QLatin1String("copy") || mode == QLatin1String("copy-floor"));
    if (!filling && !running) {
        std::fprintf(stderr,
                     "usage: corvelane-stock-bench fill-file LINES FOLDER | fill-rs PARCELS FOLDER |\n"
                     "       load FOLDER | load-floor FOLDER | copy FOLDER | copy-floor FOLDER\n");
        return 2;
    }
    // An absolute path with a trailing slash, so file names can be appended directly.
    const QString home = QDir(args.last()).absolutePath() + QLatin1Char('/');
    // Set in the process environment before Formats and the demo installation are set up.
    qputenv("CORVELANE_HOME", home.toUtf8());
    Formats::applyModuleFormats();
    DemoInstallation demo(home);
    if (filling) {
        // Fills first create the demo installation. A count that is not a number parses as 0,
        // which writes no rows.
        demo.create();
        if (mode == QLatin1String("fill-file"))
            fillFile(stockFile(home), args[2].toInt());
        else
            fillRs(demo, args[2].toInt());
        return 0;
    }

    qint64 rows = 0;
    double elapsed = 0;
    // The floor modes skip the host context and time only their bare database work.
    if (mode == QLatin1String("load-floor")) {
        elapsed = bench::seconds([&] { rows = loadFloor(demo, stockFile(home)); });
    } else if (mode == QLatin1String("copy-floor")) {
        elapsed = bench::seconds([&] { rows = copyFloor(demo); });
    } else {
        // The full modes run through a host context with an interaction that answers Yes.
        bench::YesInteraction ui;
        const std::unique_ptr<TTabXForm> context =
            createHostContext(ui, DemoInstallation::kUserNumber, false);
        if (mode == QLatin1String("load")) {
            StockFileLoadResult result;
            elapsed = bench::seconds([&] { result = StockFileLoader(*context, ui).run({stockFile(home)}); });
            // Any other outcome prints the message and exits with 1, without printing a timing
            // line.
            if (result.outcome != StockFileLoadResult::Outcome::Loaded) {
                std::fprintf(stderr, "load ended early: %s\n", qPrintable(result.message));
                return 1;
            }
            rows = result.created;
        } else {
            RsParcelCopyResult result;
            elapsed = bench::seconds([&] { result = RsParcelCopy(*context, ui).run(); });
            if (result.outcome != RsParcelCopyResult::Outcome::Copied) {
                std::fprintf(stderr, "copy ended early: %s\n", qPrintable(result.message));
                return 1;
            }
            rows = result.created;
        }
    }
    // One line: elapsed seconds, peak resident kilobytes, rows created.
    std::printf("%.3f %ld %lld\n", elapsed, bench::peakKilobytes(), static_cast<long long>(rows));
    return 0;
}
