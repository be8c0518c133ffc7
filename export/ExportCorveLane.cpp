/*
 * Runs the carton export. It checks the request, counts the cartons of the barcode range and asks
 * the user to go on. It then reads the joined rows once in a read-only transaction and feeds each
 * row to the Writer, which produces the ";"-separated text files, and to a label print job, which
 * produces PDFs. Rows come ordered by Extra Ref. Ord., so a change of that value is where a split
 * closes one file or job and opens the next. The kColumns table drives the heading, both SQL texts
 * and the position of every value, and the label table picks columns from it by position. After
 * reading, the finished text files may be rewritten by the configured conversion script and then
 * turned into Excel workbooks.
 */
#include "export/ExportCorveLane.h"

#include "export/FileConversion.h"
#include "frame/ReplacingFile.h"
#include "frame/DbHelpers.h"
#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "frame/ValueText.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/spreadsheet/CsvToXlsx.h"
#include "platform/text/Windows1252.h"
#include "settings/StQMXStampa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace corvelane {

namespace {

// The columns of the text file: heading label and source, in file order.
struct TextColumn {
    // Heading text, held as UTF-8 source and converted to Windows-1252 when the heading is
    // written.
    const char* label;
    // Table alias and column: "A." is the carton table CORVELANE_COLLI and "B." the shipment table
    // CORVELANE; selectSql relies on this two-character prefix.
    const char* source;
};

// Order here is the order of the text file's columns, of the SELECT list and of the values
// ValueText returns by index; inserting a column shifts every position used by kExtraRefOrd and
// kLabelVariables.
constexpr TextColumn kColumns[] = {
    {"File Number", "B.CORVELANE_NAME"},
    {"Date", "B.DELIVERY_TO_ZELKOCARGO"},
    {"Shipment No", "B.PROG_NR"},
    {"Order No", "A.RIFORDINE_ORSETA"},
    {"Article code", "A.MODEL"},
    {"Color", "A.COLOR"},
    {"Ass", "A.ASS_CODE"},
    {"Assortment", "A.ASSORTMENT"},
    {"Barcode", "A.CODICE10_ORSETA"},
    // The quantity is the carton's: shipments have no such column.
    {"Quantity", "A.QTY_CARTON_PER_MODEL"},
    {"Customer Name", "B.CUSTOMER_NAME"},
    {"Delivery address name", "B.NAME_OF_DELIVERY_ADDRESS"},
    {"Address", "B.ADDRESS"},
    {"Post code", "B.POSTAL_CODE"},
    {"City", "B.CITY"},
    {"Country", "B.COUNTRY"},
    {"Phone1", "B.PHONE"},
    {"eMail1", "B.E_MAIL"},
    {"Total COD value", "B.COD"},
    {"Instal1", "B.INSTAL1"},
    {"Date1", "B.DATE1"},
    {"Instal2", "B.INSTAL2"},
    {"Date2", "B.DATE2"},
    {"Instal3", "B.INSTAL3"},
    {"Date3", "B.DATE3"},
    {"Tel", "B.TEL_CALL"},
    {"Ship Date", "B.DELIVERY_TO_CUSTOMER"},
    {"Notes", "B.DELIVERY_NOTE"},
    {"RS", "B.LOGISTICS_SERVICE"},
    {"Extra Ref. Ord.", "B.EXTRA_REF_ORD"},
    {"Tot. Q.ty shipment", "B.TOT_QTY_SHIPMENT"},
    {"Insur. Value dep.", "B.INSUR_VALUE_DEP"},
    {"Insur. Value ship", "B.INSUR_VALUE_SHIP"},
    {"Cust. Deliv. Code", "B.CUST_DELIV_CODE"},
    {"Cust. Deliv. Province", "B.CUST_DELIV_PROVINCE"},
    {"Cash", "B.CASH"},
    {"Priority", "B.PRIORITY"},
    {"TD1030", "B.TD1030"},
    {"TD1200", "B.TD1200"},
    {"All-Risk", "B.ALL_RISK"},
    {"Deliv. Appoint.", "B.DELIV_APPOINT"},
    {"Priorità sposa", "B.PRIORITASPOSA"},
    {"REF_TRUCK", "B.REF_TRUCK"},
    {"BARCODE_CLIENT", "A.BARCODE_CLIENT"},
    {"TOT_WEIGHT_SHIPM", "B.TOT_WEIGHT_SHIPM"},
    {"TOT_VOL_SHIPM", "B.TOT_VOL_SHIPM"},
    {"SERVICE", "B.SERVICE"},
    {"FT_NR", "A.FT_NR"},
    {"REF_PERSON", "B.REF_PERSON"},
    {"SENDER", "B.SENDER"},
    {"STATUS", "B.STATUS"},
    {"LAST_UPDATE", "B.LAST_UPDATE"},
    {"CURRENCY", "B.CURRENCY"},
    {"ANOMALY_OR_OK", "A.ANOMALY_OR_OK"},
    {"OBSERVATIONS", "B.OBSERVATIONS"},
    {"SHIPM_TYPE", "B.SHIPM_TYPE"},
    {"DELETED_RIF", "A.DELETED_RIF"},
    {"LAST_FTP", "B.LAST_FTP"},
    {"PRODUCT", "A.PRODUCT"},
    {"PAIRS_QTY", "A.PAIRS_QTY"},
    {"DESCRIPTION", "A.DESCRIPTION"},
    {"CRT_ON_PLT", "B.CRT_ON_PLT"},
    {"LAST_UPDATE_DETAIL", "A.LAST_UPDATE_DETAIL"},
    {"PAIRS MASTER", "B.PAIRS_MASTER"},
    {"TEL_COUNT", "B.TEL_COUNT"},
    {"CODICEDEP", "B.CODICEDEP"},
    {"FORNITOREDEP", "B.FORNITOREDEP"},
    {"TIPOMERCE", "B.TIPOMERCE"},
    {"INFO1D", "A.INFO1D"},
    {"INFO2D", "A.INFO2D"},
    {"INFO3M", "B.INFO3M"},
    {"INFO4M", "B.INFO4M"},
    {"REQUESTED_PAIRS", "A.REQUESTED_PAIRS"},
    {"TOTAL_REQUESTED_PAIRS", "B.TOTAL_REQUESTED_PAIRS"},
    {"CRT_NET_WEIGHT", "A.CRT_NET_WEIGHT"},
    {"CRT_GROSS_WEIGHT", "A.CRT_GROSS_WEIGHT"},
    {"CRT_VOL", "A.CRT_VOL"},
    {"INSURANCE_VALUE_DEP_DETAIL", "A.INSURANCE_VALUE_DEP_DETAIL"},
    {"INSURANCE_VALUE_SHIP_DETAIL", "A.INSURANCE_VALUE_SHIP_DETAIL"},
    {"IDShipmentNoZelko", "B.IDSHIPMENTNOZELKO"},
    {"NUMEROTRACKINGZELKO", "B.NUMEROTRACKINGZELKO"},
    {"NUMEROTRACKINGPARTNERM", "B.NUMEROTRACKINGPARTNERM"},
    {"NUMEROTRACKINGPARTNERD", "A.NUMEROTRACKINGPARTNERD"},
    {"CORRIEREPARTNER", "B.CORRIEREPARTNER"},
};
constexpr int kColumnCount = int(std::size(kColumns));
static_assert(kColumnCount == 84);

// Positions (from 0) of the columns the split and the labels read.
constexpr int kExtraRefOrd = 29;

// The label variables, in the order they are defined: name, integer or text, length, column.
struct LabelVariable {
    // Variable name as the label layout knows it.
    const char* name;
    // Integer variables are read with optInteger, a NULL becoming 0; the others take the row's
    // text form.
    bool integer;
    // Passed as is to defineVariable, for example 0 for Crt_On_Plt.
    std::int16_t length;
    // Index into kColumns, for example 8 is "Barcode" and 61 is "CRT_ON_PLT".
    int column;
};

// Each record's values are filled by index in this order, and defineVariable is called walking
// this same array, so the two always line up.
constexpr LabelVariable kLabelVariables[] = {
    {"Barcode", false, 15, 8},
    {"Article_Code", false, 40, 4},
    {"Color", false, 64, 5},
    {"Ass", false, 20, 6},
    {"Assortment", false, 64, 7},
    {"Delivery_Address_Name", false, 64, 11},
    {"Address", false, 64, 12},
    {"Post_Code", false, 10, 13},
    {"City", false, 64, 14},
    {"Country", false, 64, 15},
    {"Extra_Ref_Ord", false, 20, kExtraRefOrd},
    {"Cust_Deliv_Province", false, 2, 34},
    {"BARCODE_CLIENT", false, 30, 43},
    {"Crt_On_Plt", true, 0, 61},
    {"INFO1D", false, 64, 68},
    {"Order_No", false, 20, 3},
    {"PAIRS_QTY", true, 20, 59},
};

// Text files are handed to the disk in blocks of about this size.
constexpr qsizetype kWriteBlock = 1 << 20;

// The range bounds are compared as text whatever their length: a bound longer than the
// column still orders correctly against the barcodes.
const char* const kRangeCondition =
    "A.CODICE10_ORSETA BETWEEN CAST(:INIZIO AS VARCHAR(1000)) AND CAST(:FINE AS VARCHAR(1000))";

// TabX key holding the conversion script's path; an empty value means the text files are not
// converted.
const char* const kConversionKey = "CorvelaneConfConvExpCSV";

// A failure that ends the export, with the text to show.
struct ExportError {
    QString message;
};

// Puts the database's own text after the fixed heading, separated by a carriage return.
QString databaseError(const fb::Error& e) {
    return QStringLiteral("Errore interno durante la lettura dei dati da esportare:\r") + e.text();
}

// The progress bar for the duration of the export: hidden again however it ends.
class ProgressBar {
public:
    // Shows 0 at once; since m_shown also starts at 0, the first at() repaints only after the
    // percentage has moved.
    ProgressBar(Interaction& ui, qint64 total) : m_ui(ui), m_total(total) { m_ui.progress(0); }
    // Runs on every exit from the reading block, the exception paths included, passing -1.
    ~ProgressBar() { m_ui.progress(-1); }
    void at(qint64 done) {
        // Rounds to the nearest percent: with 3 cartons, rows 1, 2 and 3 give 33, 67 and 100; a
        // total of 0 stays at 0.
        const int percent = m_total > 0 ? int(std::lround(double(done) * 100.0 / double(m_total))) : 0;
        if (percent != m_shown) {
            m_shown = percent;
            m_ui.progress(percent);
        }
    }

private:
    Interaction& m_ui;
    qint64 m_total;
    int m_shown = 0;
};

// Lists a path once: split keys that clean to the same name close the same file again.
void addOnce(QStringList& list, const QString& path) {
    if (!list.contains(path))
        list << path;
}

} // namespace

// One text file at a time: the heading, then a line per row, in large blocks, under a
// temporary name until closed.
class TExportCorveLane::Writer {
public:
    // Each open replaces any ReplacingFile held before. The heading is built in m_line as text and
    // converted by endLine, then buffered like the rows.
    void open(const QString& path) {
        m_file = std::make_unique<ReplacingFile>(path);
        m_path = path;
        if (!m_file->open())
            throw ExportError{fileError()};
        m_line.clear();
        for (int i = 0; i < kColumnCount; ++i) {
            if (i > 0)
                m_line += QLatin1Char(';');
            m_line += QString::fromUtf8(kColumns[i].label);
        }
        endLine();
    }

    // Values come from text(i) in column order. The buffer goes to disk only once it reaches
    // kWriteBlock, so most rows cost no write call.
    void row(const ValueText& text) {
        for (int i = 0; i < kColumnCount; ++i) {
            if (i > 0)
                m_buffer += ';';
            append(text(i));
        }
        m_buffer += "\r\n";
        if (m_buffer.size() >= kWriteBlock)
            flush();
    }

    // Flushes and gives the file its name, which it returns.
    QString close() {
        // Buffered rows must reach the file before commit, or its last lines would be missing.
        flush();
        if (!m_file->commit())
            throw ExportError{fileError()};
        // Resetting marks the writer closed for isOpen and releases the file before the next open.
        m_file.reset();
        return m_path;
    }

    bool isOpen() const { return m_file != nullptr; }

private:
    // A value in Windows-1252. Below 0x80 and from 0xA0 to 0xFF the code page is Latin-1,
    // which covers nearly every value at the cost of one pass.
    void append(const QString& value) {
        // For example "é" (0xE9) keeps the fast path, while "€" or a code point from 0x80 to 0x9F
        // sends the whole value through toWindows1252.
        const bool latin1 = std::all_of(value.cbegin(), value.cend(), [](QChar c) {
            const char16_t u = c.unicode();
            return u < 0x80 || (u >= 0xA0 && u <= 0xFF);
        });
        m_buffer += latin1 ? value.toLatin1() : text::toWindows1252(value);
    }
    void endLine() {
        m_line += QLatin1String("\r\n");
        m_buffer += text::toWindows1252(m_line);
        if (m_buffer.size() >= kWriteBlock)
            flush();
    }
    // Throws ExportError when the write fails; run then ends the export with that message.
    void flush() {
        if (!m_buffer.isEmpty() && !m_file->write(m_buffer.constData(), m_buffer.size()))
            throw ExportError{fileError()};
        m_buffer.clear();
    }
    // Reads m_file, so it is only called while a file is held.
    QString fileError() const {
        return QStringLiteral("Impossibile scrivere il file \"%1\":\r%2")
            .arg(QDir::toNativeSeparators(m_path), m_file->errorString());
    }

    std::unique_ptr<ReplacingFile> m_file;
    QString m_path;
    QString m_line;
    QByteArray m_buffer;
};

TExportCorveLane::TExportCorveLane(TTabXForm& context, Interaction& ui, const Clock& clock)
    : m_context(context), m_ui(ui), m_clock(clock) {}

// Keeps ASCII letters, digits, "-", "_" and space and drops everything else, with no trimming or
// length cap: "R/12.a" becomes "R12a" and an all-punctuation text becomes empty.
QString TExportCorveLane::cleanName(const QString& text) {
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' ||
            u == u'_' || u == u' ')
            clean += c;
    }
    return clean;
}

const QStringList& TExportCorveLane::headerLabels() {
    // Built once, on the first call, from the same table as the file heading.
    static const QStringList labels = [] {
        QStringList list;
        for (const TextColumn& column : kColumns)
            list << QString::fromUtf8(column.label);
        return list;
    }();
    return labels;
}

// Lists the 84 sources in table order, limits the rows to the text range of kRangeCondition, and
// orders them as the splitting needs.
QString TExportCorveLane::joinSql() {
    QString sql = QStringLiteral("SELECT ");
    for (int i = 0; i < kColumnCount; ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        sql += QLatin1String(kColumns[i].source);
    }
    sql += QStringLiteral(" FROM CORVELANE_COLLI A INNER JOIN CORVELANE B ON A.ID_PRATICA = B.ID WHERE ");
    sql += QLatin1String(kRangeCondition);
    sql += QStringLiteral(" ORDER BY B.EXTRA_REF_ORD, A.CODICE10_ORSETA");
    return sql;
}

// The join sorted on its keys alone, each row then read by its record keys: sorting the whole
// rows of 84 columns would move some kilobytes per carton through the server's sort files.
QString TExportCorveLane::selectSql() {
    // returns declares the block's outputs C1..C84, each typed after its source column. The carton
    // and shipment lists pair each table's columns with their :Cn targets, so the two inner
    // SELECTs refill the outputs in file order.
    QString returns, cartonColumns, cartonInto, shipmentColumns, shipmentInto;
    for (int i = 0; i < kColumnCount; ++i) {
        const QLatin1String source(kColumns[i].source);
        // Example for index 9: "A.QTY_CARTON_PER_MODEL" gives carton true, column
        // "QTY_CARTON_PER_MODEL", variable ":C10" and output "C10 TYPE OF COLUMN
        // CORVELANE_COLLI.QTY_CARTON_PER_MODEL".
        const bool carton = source.startsWith(QLatin1String("A."));
        const QString column = source.sliced(2).toString();
        const QString variable = QStringLiteral(":C%1").arg(i + 1);
        if (i > 0)
            returns += QStringLiteral(", ");
        returns += QStringLiteral("C%1 TYPE OF COLUMN %2.%3")
                       .arg(i + 1)
                       .arg(carton ? QStringLiteral("CORVELANE_COLLI") : QStringLiteral("CORVELANE"), column);
        QString& columns = carton ? cartonColumns : shipmentColumns;
        QString& into = carton ? cartonInto : shipmentInto;
        if (!columns.isEmpty()) {
            columns += QStringLiteral(", ");
            into += QStringLiteral(", ");
        }
        columns += column;
        into += variable;
    }
    // Inside the block INIZIO and FINE are already VARCHAR(1000), so the range compares as text
    // without kRangeCondition's casts. KA and KB hold the 8-byte record keys of the carton and its
    // shipment, and SUSPEND emits one output row per pass.
    return QStringLiteral("EXECUTE BLOCK (INIZIO VARCHAR(1000) = :INIZIO, FINE VARCHAR(1000) = :FINE)\n"
                          "RETURNS (%1)\n"
                          "AS\n"
                          "DECLARE KA CHAR(8) CHARACTER SET OCTETS;\n"
                          "DECLARE KB CHAR(8) CHARACTER SET OCTETS;\n"
                          "BEGIN\n"
                          "  FOR SELECT A.RDB$DB_KEY, B.RDB$DB_KEY FROM CORVELANE_COLLI A\n"
                          "      INNER JOIN CORVELANE B ON A.ID_PRATICA = B.ID\n"
                          "      WHERE A.CODICE10_ORSETA BETWEEN :INIZIO AND :FINE\n"
                          "      ORDER BY B.EXTRA_REF_ORD, A.CODICE10_ORSETA\n"
                          "      INTO :KA, :KB DO\n"
                          "  BEGIN\n"
                          "    SELECT %2 FROM CORVELANE_COLLI WHERE RDB$DB_KEY = :KA INTO %3;\n"
                          "    SELECT %4 FROM CORVELANE WHERE RDB$DB_KEY = :KB INTO %5;\n"
                          "    SUSPEND;\n"
                          "  END\n"
                          "END")
        .arg(returns, cartonColumns, cartonInto, shipmentColumns, shipmentInto);
}

QString TExportCorveLane::layoutPath(const QString& binDir) {
    // The relative part uses "/", which QDir accepts on every platform.
    return QDir(binDir).filePath(QStringLiteral("Report/EticExpCorvelane.LBL"));
}

ExportCorveLaneResult TExportCorveLane::run(const ExportCorveLaneRequest& request) {
    using Outcome = ExportCorveLaneResult::Outcome;
    ExportCorveLaneResult result;
    // Both helpers show the text, add it to messages, set the outcome and return a copy of result,
    // which run returns at once.
    const auto refuse = [&](const QString& text) {
        m_ui.warning(text);
        result.messages << text;
        result.outcome = Outcome::Refused;
        return result;
    };
    const auto fail = [&](const QString& text) {
        m_ui.error(text);
        result.messages << text;
        result.outcome = Outcome::Failed;
        return result;
    };

    // The checks, each ending the export with its warning.
    if (request.directory.trimmed().isEmpty())
        return refuse(QStringLiteral("Specificare una directory di destinazione"));
    // A path that exists but names a file is refused as well.
    if (!QFileInfo(request.directory).isDir())
        return refuse(QStringLiteral("La directory di destinazione impostata non esiste"));
    if (request.barcodeFrom.trimmed().isEmpty() || request.barcodeTo.trimmed().isEmpty())
        return refuse(QStringLiteral("Specificare un range di barcode per l'export"));
    if (request.name.trimmed().isEmpty())
        return refuse(QStringLiteral("Specificare un nome file"));
    // Only the Labels kind leaves out the text and only the Text kind leaves out the labels;
    // TextAndLabels produces both.
    const bool text = request.wantsText();
    const bool labels = request.wantsLabels();
    QString script;
    if (text) {
        // The script path is read and checked only when text is written, so with labels alone a
        // missing script does not refuse the export.
        script = m_context.ValoreTabX(QLatin1String(kConversionKey), false);
        if (!script.isEmpty() && !QFileInfo(script).isFile())
            return refuse(
                QStringLiteral("Per l'export del file CSV è stato configurata la conversione, ma il file "
                               ".conf impostato non è stato trovato"));
    }

    // Counting and reading share one snapshot of the archive.
    fb::TransactionOptions readOnly;
    readOnly.readOnly = true;
    // The count and the select below run in this one transaction, so the count the user confirms
    // and the rows read come from the same state of the data.
    fb::Transaction transaction(m_context.IBDatabase1(), readOnly);
    try {
        fb::Statement count(transaction,
                            std::string("SELECT COUNT(*) FROM CORVELANE_COLLI A WHERE ") + kRangeCondition);
        count.set("INIZIO", request.barcodeFrom).set("FINE", request.barcodeTo);
        // Counts cartons without the join, so counted can exceed exported when a carton has no
        // matching shipment.
        result.counted = count.scalarInt();
    } catch (const fb::Error& e) {
        return fail(databaseError(e));
    }
    if (result.counted == 0)
        return refuse(QStringLiteral("Nessun record da esportare nel range indicato"));
    // Any answer but yes returns Declined, adding no message and writing nothing.
    if (!m_ui.ask(QStringLiteral("Generare l'export per i %1 record individuati nel range specificato?")
                      .arg(Formats::count(result.counted)))) {
        result.outcome = Outcome::Declined;
        return result;
    }

    // Example: directory "C:/out" and name "Ship 1" give base "C:/out/Ship 1"; a relative
    // directory is resolved against the current directory.
    QString base = QFileInfo(request.directory).absoluteFilePath();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    base += cleanName(request.name);
    const auto textName = [&](const QString& key) {
        // Example: base "C:/out/Ship 1" with key "R-7/A" gives "C:/out/Ship 1_R-7A.CSV" when
        // splitting, and "C:/out/Ship 1.CSV" for every row otherwise.
        return request.splitText ? base + QLatin1Char('_') + cleanName(key) + QStringLiteral(".CSV")
                                 : base + QStringLiteral(".CSV");
    };
    const auto pdfName = [&](const QString& key) {
        return request.splitLabels ? base + QLatin1Char('_') + cleanName(key) + QStringLiteral(".PDF")
                                   : base + QStringLiteral(".PDF");
    };

    QStringList textFiles;
    QStringList pdfFiles;
    std::optional<QString> failure;
    {
        // Closing this scope ends the progress bar and destroys the Writer and the job before any
        // message is shown or any file is converted.
        ProgressBar progress(m_ui, result.counted);
        Writer writer;
        std::unique_ptr<TStQMXStampa> job;
        // Prints the records gathered so far, adds their count to result.labels and lists the PDF
        // once, if the job reported one.
        const auto runJob = [&] {
            const TStQMXStampaResult printed = job->run();
            result.labels += printed.labels;
            if (!printed.output.isEmpty())
                addOnce(pdfFiles, printed.output);
        };
        try {
            fb::Statement select(transaction, selectSql().toStdString());
            select.set("INIZIO", request.barcodeFrom).set("FINE", request.barcodeTo);
            // Only selectSql is run here; its columns reach the Writer and the labels through
            // ValueText by position.
            select.execute();
            const ValueText value(select);
            bool more = select.fetch();
            // The first row's key names the first files. With no row at all the key stays empty,
            // so a split text file is named base + "_.CSV".
            QString key = more ? value(kExtraRefOrd) : QString();

            if (labels) {
                job = std::make_unique<TStQMXStampa>(m_clock);
                // Without an opener the job keeps its own default.
                if (m_opener)
                    job->setDocumentOpener(m_opener);
                TStQMXParametri& p = job->Parametri();
                p.Report = layoutPath(m_context.GetV(QStringLiteral("BinDir")));
                p.Modalita = TStQMXParametri::ModalitaEtichetta;
                p.DirectoryTemp = m_context.GetV(QStringLiteral("TempDir"));
                p.MostraPrintDialog = false;
                p.MostraProgressBar = false;
                p.TitoloStampa = QStringLiteral("Stampa etichette");
                p.Tipo = TStQMXParametri::TipoPdf;
                p.GeneraImplicitamente = false;
                p.MostraSubito = false;
                // With editLayout the job is told to edit the layout instead of exporting the PDF.
                job->setAzione(request.editLayout ? TStQMXStampa::AzioneEditaReport
                                                  : TStQMXStampa::AzioneExport);
                // Declares one variable per kLabelVariables entry in array order, which fixes the
                // slot each record value goes into.
                for (const LabelVariable& v : kLabelVariables)
                    job->defineVariable(QString::fromLatin1(v.name),
                                        v.integer ? StQMXTipo::ftInteger : StQMXTipo::ftString, v.length);
            }
            if (text)
                writer.open(textName(key));
            if (labels)
                job->Parametri().Nome = pdfName(key);

            qint64 rows = 0;
            while (more) {
                const QString rowKey = value(kExtraRefOrd);
                // A key change closes and reopens only the kinds being split. The key moves on
                // only when some kind splits, and rows with an unchanged key go on into the open
                // file and job.
                if (rowKey != key) {
                    if (text && request.splitText) {
                        addOnce(textFiles, writer.close());
                        writer.open(textName(rowKey));
                    }
                    if (labels && request.splitLabels) {
                        // The records of the old key are printed before clearRecords, so each PDF
                        // holds one key's cartons.
                        runJob();
                        job->clearRecords();
                        job->Parametri().Nome = pdfName(rowKey);
                    }
                    if (request.splitText || request.splitLabels)
                        key = rowKey;
                }
                ++rows;
                // Progress is rows read against the carton count, so when some cartons lack a
                // shipment the bar can stop short of 100.
                progress.at(rows);
                if (text)
                    writer.row(value);
                if (labels) {
                    TStQMXTestata& record = job->addRecord();
                    // Slot i of the record belongs to kLabelVariables[i], because the variables
                    // were defined from the same array.
                    for (size_t i = 0; i < std::size(kLabelVariables); ++i) {
                        const LabelVariable& v = kLabelVariables[i];
                        TStQMXDato& dato = record.values()[i];
                        if (v.integer)
                            dato.setInteger(select.optInteger(v.column).value_or(0));
                        else
                            dato.setText(value(v.column));
                    }
                }
                more = select.fetch();
            }
            // The last file and job are closed after the loop, since no key change follows the
            // final row.
            result.exported = rows;
            if (text)
                addOnce(textFiles, writer.close());
            if (labels)
                runJob();
        } catch (const fb::Error& e) {
            // Each kind of error becomes the message to show; files already closed stay in the
            // lists and are reported in result.files.
            failure = databaseError(e);
        } catch (const TStQMXStampaError& e) {
            failure = e.message();
        } catch (const ExportError& e) {
            failure = e.message;
        }
    }
    // Lists the text files first, then the PDFs, each in the order they were completed.
    const auto finish = [&] { result.files = textFiles + pdfFiles; };
    if (failure) {
        finish();
        return fail(*failure);
    }

    // The conversion script rewrites each text file in place: the file is set aside as
    // "Raw_" + its name, converted back into its name, and the raw file removed. The
    // configured script is only read.
    if (text && !script.isEmpty()) {
        for (const QString& file : std::as_const(textFiles)) {
            const QFileInfo info(file);
            // Example: "C:/out/Ship_R1.CSV" is set aside as "C:/out/Raw_Ship_R1.CSV", in the same
            // folder.
            const QString raw = info.absoluteDir().filePath(QStringLiteral("Raw_") + info.fileName());
            const QString name = QDir::toNativeSeparators(file);
            // A raw file left from an earlier run is removed first, because QFile::rename does not
            // overwrite an existing file.
            QFile::remove(raw);
            if (!QFile::rename(file, raw)) {
                finish();
                return fail(
                    QStringLiteral("Errore durante la gestione dei file di appoggio per la conversione"));
            }
            FileConversionRequest conversion;
            conversion.script = script;
            conversion.origin = raw;
            conversion.destination = file;
            // skipFirstLine passes over the heading line the Writer wrote; insertHeader is set for
            // the converter as well.
            conversion.skipFirstLine = true;
            conversion.insertHeader = true;
            const ConversionOutcome outcome = FileConversion::run(conversion, &m_ui);
            if (outcome.ok()) {
                // The raw copy is deleted only after a successful conversion.
                QFile::remove(raw);
                continue;
            }
            // The data keeps its own name, unconverted.
            QFile::remove(file);
            QFile::rename(raw, file);
            finish();
            return fail(
                QStringLiteral("Impossibile convertire file \"%1\"\r%2").arg(name, outcome.failureText()));
        }
    }

    // Excel: each text file becomes a workbook of the same name and is then removed.
    if (text && request.fileType == ExportCorveLaneRequest::FileType::Excel) {
        for (QString& file : textFiles) {
            // Drops the 4-character ".CSV": "C:/out/Ship_R1.CSV" becomes "C:/out/Ship_R1.xlsx".
            // Iterating by reference makes textFiles, and so result.files, list the workbook.
            const QString workbook = file.left(file.size() - 4) + QStringLiteral(".xlsx");
            const spreadsheet::CsvToXlsx::Result converted = spreadsheet::CsvToXlsx::convert(file, workbook);
            if (!converted.ok) {
                finish();
                return fail(QStringLiteral("Errore interno durante la conversione del file CSV in Excel\r") +
                            converted.error);
            }
            // The CSV is removed only once its workbook has been written.
            QFile::remove(file);
            file = workbook;
        }
    }

    finish();
    m_ui.information(QStringLiteral("Export generato"));
    // Success also records its message, after showing it.
    result.messages << QStringLiteral("Export generato");
    result.outcome = Outcome::Done;
    return result;
}

} // namespace corvelane
