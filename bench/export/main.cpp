// The carton export benchmark's own programs; the "run" script beside this file drives them
// together with the command line. Each mode runs in a process of its own, so its time and
// peak memory are its own.
//
//   corvelane-export-bench fill DATABASE CARTONS
//       CARTONS cartons of five per shipment in the main archive, barcodes DM0000001 on,
//       Extra Ref. Ord. changing every 100 shipments, most columns filled
//   corvelane-export-bench floor DATABASE FROM TO FILE
//       the floor: the export's own SELECT fetched through the Firebird layer, every column's
//       text written raw (UTF-8, ";" between, LF) in large blocks
//   corvelane-export-bench isql DATABASE FROM TO OUTPUT SCRIPT
//       the plain SELECT of the same join as an isql script writing OUTPUT
//   corvelane-export-bench xlsx CSV WORKBOOK
//       the Excel step alone on a text file of the export
//   corvelane-export-bench labels LAYOUT COUNT PDF
//       the bare loop: COUNT labels of the layout drawn with QPainter into one PDF from values
//       held in memory, the same the export prints for the first COUNT cartons

#include "export/ExportCorveLane.h"
#include "frame/Formats.h"
#include "frame/Installation.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/print/LabelLayout.h"
#include "platform/print/LabelRenderer.h"
#include "platform/spreadsheet/CsvToXlsx.h"

#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <fstream>

using namespace corvelane;

namespace {

constexpr int kCartonsPerShipment = 5;
constexpr int kShipmentsPerKey = 100;

QString barcode(qint64 carton) {
    return QStringLiteral("DM%1").arg(carton, 7, 10, QLatin1Char('0'));
}

// The values of one carton and its shipment, the same in every mode.
struct Carton {
    qint64 number; // from 1
    qint64 shipment() const { return (number - 1) / kCartonsPerShipment + 1; }
    QString key() const {
        return QStringLiteral("ERO-%1").arg(shipment() / kShipmentsPerKey, 4, 10, QLatin1Char('0'));
    }
    QString consignee() const { return QStringLiteral("Negozio Città n. %1").arg(shipment()); }
    QString address() const { return QStringLiteral("Via del Corso %1").arg(shipment() % 300 + 1); }
    QString postcode() const {
        return QStringLiteral("%1").arg(10000 + shipment() % 89999, 5, 10, QLatin1Char('0'));
    }
    QString city() const { return QStringLiteral("Città %1").arg(shipment() % 97); }
    QString model() const { return QStringLiteral("SNK-%1").arg(number % 50, 2, 10, QLatin1Char('0')); }
    QString colour() const { return number % 2 ? QStringLiteral("Nero") : QStringLiteral("Marrone"); }
    QString order() const { return QStringLiteral("ORD-%1").arg(number); }
    qint64 pairs() const { return 6 + number % 7; }
    qint64 onPallet() const { return 20 + shipment() % 10; }
};

fb::Attachment& connect(fb::Attachment& archive, const QString& database) {
    archive.connect(database.toStdString(),
                    {defaultDatabaseUser().toStdString(), defaultDatabasePassword().toStdString()});
    return archive;
}

int fill(const QString& database, qint64 cartons) {
    fb::Attachment archive;
    fb::Transaction transaction(connect(archive, database));
    fb::Statement shipment(
        transaction,
        "INSERT INTO CORVELANE (ID, CORVELANE_NAME, DELIVERY_TO_ZELKOCARGO, PROG_NR, CUSTOMER_NAME, "
        "NAME_OF_DELIVERY_ADDRESS, ADDRESS, POSTAL_CODE, CITY, COUNTRY, PHONE, E_MAIL, COD, "
        "LOGISTICS_SERVICE, "
        "EXTRA_REF_ORD, TOT_QTY_SHIPMENT, CUST_DELIV_CODE, CUST_DELIV_PROVINCE, PRIORITASPOSA, SENDER, "
        "STATUS, "
        "LAST_UPDATE, CURRENCY, CRT_ON_PLT, PAIRS_MASTER, IDSHIPMENTNOZELKO) VALUES (:ID, 'BENCH-0001', "
        "'2024-03-05', :ID, 'Calzature Rossi S.p.A.', :NOME, :INDIRIZZO, :CAP, :CITTA, 'IT', '+39 02 "
        "1234567', "
        "'negozio@esempio.it', :COD, 'RS', :CHIAVE, 5, :CODICE, 'MI', 0, 'Calzature Rossi S.p.A.', 'OK', "
        "'2024-03-05 10:11:12', 'EUR', :PALLET, 30, :ID)");
    fb::Statement carton(
        transaction,
        "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, RIFORDINE_ORSETA, MODEL, COLOR, ASS_CODE, "
        "ASSORTMENT, CODICE10_ORSETA, QTY_CARTON_PER_MODEL, BARCODE_CLIENT, PAIRS_QTY, DESCRIPTION, "
        "LAST_UPDATE_DETAIL, CRT_NET_WEIGHT, CRT_GROSS_WEIGHT, CRT_VOL, INFO1D) VALUES (:ID, :PROGRESSIVO, "
        ":ORDINE, :MODELLO, :COLORE, 'A1', '36-41', :BARCODE, 1, :CLIENTE, :PAIA, 'Sneaker in pelle', "
        "'2024-03-05 10:11:12', 7.5, 8.25, 0.044, 'Fragile')");
    for (qint64 n = 1; n <= cartons; ++n) {
        const Carton c{n};
        if ((n - 1) % kCartonsPerShipment == 0) {
            shipment.set("ID", c.shipment())
                .set("NOME", c.consignee())
                .set("INDIRIZZO", c.address())
                .set("CAP", c.postcode())
                .set("CITTA", c.city())
                .set("COD", Decimal(c.shipment() % 1000 * 100 + 50, 2))
                .set("CHIAVE", c.key())
                .set("CODICE", QStringLiteral("C%1").arg(c.shipment()))
                .set("PALLET", c.onPallet());
            shipment.execute();
        }
        carton.set("ID", c.shipment())
            .set("PROGRESSIVO", (n - 1) % kCartonsPerShipment + 1)
            .set("ORDINE", c.order())
            .set("MODELLO", c.model())
            .set("COLORE", c.colour())
            .set("BARCODE", barcode(n))
            .set("CLIENTE", QStringLiteral("0%1").arg(n))
            .set("PAIA", c.pairs());
        carton.execute();
    }
    transaction.commit();
    return 0;
}

int floor(const QString& database, const QString& from, const QString& to, const QString& output) {
    fb::Attachment archive;
    fb::Transaction transaction(connect(archive, database),
                                {fb::TransactionOptions::Isolation::Concurrency, false, true});
    fb::Statement select(transaction, TExportCorveLane::selectSql().toStdString());
    select.set("INIZIO", from).set("FINE", to);
    select.execute();
    QFile file(output);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    const int columns = select.columnCount();
    QByteArray buffer;
    qint64 rows = 0;
    while (select.fetch()) {
        for (int i = 0; i < columns; ++i) {
            if (i > 0)
                buffer += ';';
            buffer += select.text(i).toUtf8();
        }
        buffer += '\n';
        ++rows;
        if (buffer.size() >= (1 << 20)) {
            file.write(buffer);
            buffer.clear();
        }
    }
    file.write(buffer);
    std::printf("%lld\n", rows);
    return 0;
}

int isql(const QString& database, const QString& from, const QString& to, const QString& output,
         const QString& script) {
    // The same statement with the bounds written in, as an administrator would run it.
    QString sql = TExportCorveLane::joinSql();
    sql.replace(QStringLiteral(":INIZIO"), QLatin1Char('\'') + from + QLatin1Char('\''));
    sql.replace(QStringLiteral(":FINE"), QLatin1Char('\'') + to + QLatin1Char('\''));
    std::ofstream out(script.toStdString());
    out << "SET NAMES UTF8;\nCONNECT '" << database.toStdString() << "' USER '"
        << defaultDatabaseUser().toStdString() << "' PASSWORD '" << defaultDatabasePassword().toStdString()
        << "';\nSET HEADING OFF;\nSET LIST OFF;\nSET BLOBDISPLAY ALL;\nOUTPUT '" << output.toStdString()
        << "';\n"
        << sql.toStdString() << ";\nOUTPUT;\nQUIT;\n";
    return out ? 0 : 1;
}

int xlsx(const QString& csv, const QString& workbook) {
    const auto result = spreadsheet::CsvToXlsx::convert(csv, workbook);
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error));
        return 1;
    }
    std::printf("%lld\n", result.rows);
    return 0;
}

// The label values of a carton, as the export fills the job's variables.
QHash<QString, QString> labelValues(const Carton& c) {
    return {{QStringLiteral("Barcode"), barcode(c.number)},
            {QStringLiteral("Article_Code"), c.model()},
            {QStringLiteral("Color"), c.colour()},
            {QStringLiteral("Ass"), QStringLiteral("A1")},
            {QStringLiteral("Assortment"), QStringLiteral("36-41")},
            {QStringLiteral("Delivery_Address_Name"), c.consignee()},
            {QStringLiteral("Address"), c.address()},
            {QStringLiteral("Post_Code"), c.postcode()},
            {QStringLiteral("City"), c.city()},
            {QStringLiteral("Country"), QStringLiteral("IT")},
            {QStringLiteral("Extra_Ref_Ord"), c.key()},
            {QStringLiteral("Cust_Deliv_Province"), QStringLiteral("MI")},
            {QStringLiteral("BARCODE_CLIENT"), QStringLiteral("0%1").arg(c.number)},
            {QStringLiteral("Crt_On_Plt"), QString::number(c.onPallet())},
            {QStringLiteral("INFO1D"), QStringLiteral("Fragile")},
            {QStringLiteral("Order_No"), c.order()},
            {QStringLiteral("PAIRS_QTY"), QString::number(c.pairs())}};
}

int labels(const QString& layoutPath, qint64 count, const QString& output) {
    std::vector<QHash<QString, QString>> values;
    values.reserve(size_t(count));
    for (qint64 n = 1; n <= count; ++n)
        values.push_back(labelValues(Carton{n}));
    const print::LabelLayout layout = print::LabelLayout::load(layoutPath);
    QPdfWriter pdf(output);
    pdf.setResolution(1200); // as the print server draws
    pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(layout.widthMm, layout.heightMm), QPageSize::Millimeter,
                                            QString(), QPageSize::ExactMatch),
                                  QPageLayout::Portrait, QMarginsF()));
    const print::LabelRenderer renderer(layout, pdf);
    QPainter painter(&pdf);
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            pdf.newPage();
        const auto& record = values[i];
        renderer.draw(painter, [&](const QString& name) { return record.value(name); });
    }
    painter.end();
    std::printf("%lld\n", count);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Labels are drawn with fonts: the GUI application object, off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Formats::applyModuleFormats();
    const QStringList args = app.arguments();
    try {
        if (args.size() == 4 && args[1] == QLatin1String("fill"))
            return fill(args[2], args[3].toLongLong());
        if (args.size() == 6 && args[1] == QLatin1String("floor"))
            return floor(args[2], args[3], args[4], args[5]);
        if (args.size() == 7 && args[1] == QLatin1String("isql"))
            return isql(args[2], args[3], args[4], args[5], args[6]);
        if (args.size() == 4 && args[1] == QLatin1String("xlsx"))
            return xlsx(args[2], args[3]);
        if (args.size() == 5 && args[1] == QLatin1String("labels"))
            return labels(args[2], args[3].toLongLong(), args[4]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    std::fprintf(
        stderr,
        "usage: %s fill DATABASE CARTONS | floor DATABASE FROM TO FILE | isql DATABASE FROM TO OUTPUT "
        "SCRIPT | xlsx CSV WORKBOOK | labels LAYOUT COUNT PDF\n",
        argv[0]);
    return 2;
}
