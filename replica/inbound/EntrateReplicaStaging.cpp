/*
 * Copies receipt rows from a Replica view, over ODBC, into the staging table
 * CORVELANEENTRATEREPLICA. kMappings drives both sides: the select list, each row's conversion,
 * and the insert's columns and parameters. run counts the matching rows, asks for confirmation,
 * and inserts each row inside the data module's main transaction, skipping rows whose
 * ID_EXPORTED_RECORD is already staged. It then commits, and only after that flags the copied
 * source rows as transferred. A failing row is counted, reported and appended with its values to
 * the error log, and the run moves on to the next row.
 */
#include "replica/inbound/EntrateReplicaStaging.h"

#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/odbc/Connection.h"
#include "platform/odbc/Error.h"
#include "platform/odbc/QueryBuilder.h"
#include "platform/odbc/Statement.h"
#include "replica/ReplicaConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cmath>
#include <limits>
#include <variant>
#include <vector>

namespace corvelane {

namespace {

// How a Replica column becomes its staging column.
enum class Conversion {
    Text,
    DateTime,
    ShortDate, // the date in the short date format, first 50 characters
    First,     // the first `width` characters
    Integer,
    IntegerText, // an integer; NULL when the text is not one
    BigIntText,  // a 64-bit integer; 0 when the text is not one
};

struct Mapping {
    const char* replica;
    // Differs from parameter only where the column name is quoted, as with "STATUS" and
    // "ROW_NUMBER", since a parameter name carries no quotes.
    const char* staging;   // the column as the insert names it
    const char* parameter; // its parameter
    Conversion conversion = Conversion::Text;
    // Read only by First and ShortDate: the number of characters kept.
    int width = 0;
};

// The order here fixes the select list, the conversion order of each row and the insert's column
// order. ID_EXPORTED_RECORD also serves as the key for the duplicate check and for flagging the
// source row.
const Mapping kMappings[] = {
    {"c22_codsoc", "DEPOSITORLINE", "DEPOSITORLINE"},
    {"c22_numlista", "RPTINNR", "RPTINNR"},
    {"c22_dtcreazione", "RPTINDATE", "RPTINDATE", Conversion::DateTime},
    {"c22_dtingresso", "ARRIVALDATE", "ARRIVALDATE", Conversion::DateTime},
    {"c22_dtfatturazione", "FTDATE", "FTDATE", Conversion::DateTime},
    {"c22_tipolista", "INBOUNDTYPE", "INBOUNDTYPE"},
    {"c22_codforn", "SENDERNAMECODE", "SENDERNAMECODE"},
    {"c22_ragsocforn", "SENDERNAME", "SENDERNAME"},
    {"c22_descrextra2", "SUBSENDERNAME", "SUBSENDERNAME"},
    {"c22_numordine", "NUMORDNR", "NUMORDNR"},
    {"c22_chiaveforn1", "NUMORDRETURNNR", "NUMORDRETURNNR", Conversion::First, 35},
    {"c22_dtlista", "NUMORDDATE", "NUMORDDATE", Conversion::DateTime},
    {"c22_ragsocvett", "COURIERNAME", "COURIERNAME"},
    {"c22_autista", "REF1TRANSPORT", "REF1TRANSPORT"},
    {"c22_targa", "REF2TRANSPORT", "REF2TRANSPORT"},
    {"c22_dtconsegna", "DOCTRANSPORTREF", "DOCTRANSPORTREF", Conversion::ShortDate, 50},
    {"c22_numcontainer", "DOCTRANSPORTREF2", "DOCTRANSPORTREF2", Conversion::First, 20},
    {"c22_numbolla", "DOCTRANSPORTREF3", "DOCTRANSPORTREF3"},
    {"c22_numDDA", "CRTSDOCS", "CRTSDOCS", Conversion::IntegerText},
    {"c22_totqta", "CRTSARRIVED", "CRTSARRIVED", Conversion::Integer},
    {"c22_numpallet", "BCZELKO", "BCZELKO"},
    {"c22_codart", "ITEMCODE", "ITEMCODE"},
    {"c22_codartsecondario", "ITEMCODE2", "ITEMCODE2"},
    {"c22_barcode", "BCCUSTOMER", "BCCUSTOMER"},
    {"c22_brand", "BRAND", "BRAND"},
    {"c22_articolobase", "ARTICLE", "ARTICLE"},
    {"c22_descrart12", "DESCRIPTION", "DESCRIPTION"},
    {"c22_gruppomateriale", "PRODCODE", "PRODCODE"},
    {"c22_descrart3", "COLOUR", "COLOUR"},
    {"c22_descrart5", "EXTRAINFO2", "EXTRAINFO2"},
    {"c22_schemaconfezionamentoIT", "EXTRAINFO1", "EXTRAINFO1", Conversion::First, 4},
    {"c22_marchio", "SIZERUNC", "SIZERUNC"},
    {"c22_descradr", "SIZERUND", "SIZERUND"},
    {"c22_qtacolli", "SKUCRTQTY", "SKUCRTQTY", Conversion::Integer},
    {"c22_vocedoganale", "SKUVALUE", "SKUVALUE"},
    {"c22_valore", "CRTVALUE", "CRTVALUE"},
    {"c22_cqdescr", "\"STATUS\"", "STATUS"},
    {"c22_codqualita", "ANOMALY", "ANOMALY"},
    {"c22_rlr_flprodriservabile", "RESERVATION", "RESERVATION", Conversion::First, 1},
    {"c22_codriserva", "RS", "RS"},
    {"c22_descrextra1", "PLTSHIPMENT", "PLTSHIPMENT"},
    {"c22_numriga", "\"ROW_NUMBER\"", "ROW_NUMBER", Conversion::Integer},
    {"c22_sottoriga", "SUB_ROW_NUMBER", "SUB_ROW_NUMBER", Conversion::Integer},
    {"VW_idraggpch", "ID_EXPORTED_DOCUMENT", "ID_EXPORTED_DOCUMENT", Conversion::BigIntText},
    {"VW_idpch", "ID_EXPORTED_RECORD", "ID_EXPORTED_RECORD", Conversion::Integer},
    {"c22_numasn", "PLT_NAME", "PLT_NAME"},
};

// A staged value: NULL, text, integer or date-time.
using Staged = std::variant<std::monostate, QString, qint64, QDateTime>;

// A NULL source value stays NULL whatever the conversion. IntegerText yields NULL for text that is
// not an integer and for values outside int range: " 42 " gives 42, while "3000000000" gives NULL.
// BigIntText yields 0 instead, so "x" gives 0.
Staged convert(const odbc::Statement& row, const Mapping& m) {
    const odbc::Column column(QString::fromLatin1(m.replica));
    if (row.isNull(column))
        return {};
    switch (m.conversion) {
    case Conversion::Text:
        return row.text(column);
    case Conversion::First:
        return row.text(column).left(m.width);
    case Conversion::DateTime:
        return row.timestamp(column);
    case Conversion::ShortDate: {
        const QDateTime at = row.timestamp(column);
        // An invalid timestamp becomes NULL rather than an empty string.
        return at.isValid() ? Formats::date(at.date()).left(m.width) : Staged{};
    }
    case Conversion::Integer:
        return qint64(row.integer(column));
    case Conversion::IntegerText: {
        const auto n = Formats::toInteger(row.text(column).trimmed());
        if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
            return {};
        return *n;
    }
    case Conversion::BigIntText:
        return Formats::toInteger(row.text(column).trimmed()).value_or(0);
    }
    // Reached only for a Conversion value not handled above.
    return {};
}

// The text form written to the error log: NULL shows as empty, and dates go through
// Formats::dateTime.
QString shown(const Staged& value) {
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    if (const auto* n = std::get_if<qint64>(&value))
        return QString::number(*n);
    if (const auto* at = std::get_if<QDateTime>(&value))
        return Formats::dateTime(*at);
    return {};
}

// Called for every mapping on every row, so no value from the previous row survives; NULL is bound
// explicitly.
void bind(fb::Statement& insert, const char* parameter, const Staged& value) {
    if (const auto* text = std::get_if<QString>(&value))
        insert.set(parameter, *text);
    else if (const auto* n = std::get_if<qint64>(&value))
        insert.set(parameter, *n);
    else if (const auto* at = std::get_if<QDateTime>(&value))
        insert.set(parameter, *at);
    else
        insert.setNull(parameter);
}

// Builds the insert once: ID comes from the generator, DATAORA from the server clock, then one
// named parameter per mapping, e.g. "(ID, DATAORA, OPERATORE, DEPOSITORLINE, ...) VALUES
// (GEN_ID(ID_CORVELANEENTRATEREPLICA, 1), CURRENT_TIMESTAMP, :OPERATORE, :DEPOSITORLINE, ...)".
QString insertSql() {
    QStringList columns{QStringLiteral("ID"), QStringLiteral("DATAORA"), QStringLiteral("OPERATORE")};
    QStringList values{QStringLiteral("GEN_ID(ID_CORVELANEENTRATEREPLICA, 1)"),
                       QStringLiteral("CURRENT_TIMESTAMP"), QStringLiteral(":OPERATORE")};
    for (const Mapping& m : kMappings) {
        columns << QString::fromLatin1(m.staging);
        values << QLatin1Char(':') + QString::fromLatin1(m.parameter);
    }
    return QStringLiteral("INSERT INTO CORVELANEENTRATEREPLICA (%1) VALUES (%2)")
        .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

// The Replica column names in mapping order; convert reads each of them by name.
QString selectList() {
    QStringList columns;
    for (const Mapping& m : kMappings)
        columns << QString::fromLatin1(m.replica);
    return columns.join(QStringLiteral(", "));
}

} // namespace

// Holds the tallies of one run, and the log writer shared by rows that fail at insert or at
// flagging.
struct EntrateReplicaStaging::Run {
    EntrateReplicaStaging& owner;
    EntrateStagingResult result;

    // A failed row: the message, then its statement and values at the end of the log.
    void rowFailed(const QString& error, const QString& sql,
                   const std::vector<std::pair<QString, QString>>& parameters) {
        ++result.failed;
        owner.m_ui.error(QStringLiteral("Impossibile inserire riga vedere file error_insert_log.txt ") +
                         error);
        // If the log cannot be opened, the row is still counted and reported; only the file entry
        // is lost.
        QFile log(owner.logPath());
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return;
        QTextStream out(&log);
        out << "Error: " << error << '\n' << "SQL: " << sql << '\n' << "Parameters:\n";
        for (const auto& [name, value] : parameters)
            out << "  " << name << " = " << value << '\n';
        // A line of 36 dashes closes each entry, so consecutive failures stay apart in the
        // appended file.
        out << QString(36, QLatin1Char('-')) << '\n';
    }
};

EntrateReplicaStaging::EntrateReplicaStaging(TDataModuleCorvelane& dataModule, Interaction& ui)
    : m_dataModule(dataModule), m_ui(ui) {}

// Uses the TempDir setting when it names an existing, writable folder, and the installation folder
// otherwise; the file name is fixed.
QString EntrateReplicaStaging::logPath() const {
    TTabXForm& context = m_dataModule.context();
    QString folder = context.GetV(QStringLiteral("TempDir"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !QFileInfo(folder).isWritable())
        folder = context.installationFolder();
    return QDir(folder).filePath(QString::fromLatin1(kLogFile));
}

EntrateStagingResult EntrateReplicaStaging::run() {
    using Outcome = EntrateStagingResult::Outcome;
    TTabXForm& context = m_dataModule.context();
    Run run{*this, {}};
    EntrateStagingResult& result = run.result;

    // kParameter names both the connection and the setting it is opened with.
    ReplicaConnection replica{QString::fromLatin1(kParameter)};
    const QString setting = context.ValoreMTabX(QString::fromLatin1(kParameter), false);
    // The company code and the pallet-barcode prefix limit which source rows are copied.
    const QString company = context.ValoreTabX(QStringLiteral("CodiceReplicaReplica"), false);
    const QString prefix = context.ValoreTabX(QStringLiteral("CodiceKTWReplica"), false);
    replica.open(setting);
    odbc::Connection& connection = replica.connection();
    const QString view = replica.view(QString::fromLatin1(kView));

    // The count and the copy share their conditions, so the question announces what is copied.
    const auto conditions = [&] {
        odbc::QueryBuilder where;
        where << " WHERE c22_codsoc = " << odbc::value(company)
              << " AND (c22_fltrasfhost IS NULL OR c22_fltrasfhost<>1) AND c22_numpallet LIKE "
              << odbc::value(prefix + QLatin1Char('%'));
        return where;
    };
    odbc::QueryBuilder count;
    count << "SELECT COALESCE(COUNT(*),0) TOT FROM " << odbc::sqlText(view) << conditions();
    // The count is taken before asking; rows beyond it are still copied, and the progress cap
    // below allows for that.
    result.found = odbc::Statement(connection, count).scalarInt();
    // Declining closes the Replica connection with nothing written on either side.
    if (!m_ui.ask(QStringLiteral("Trovati %1 nuovi record da importare, procedo all'acquisizione?")
                      .arg(result.found))) {
        result.outcome = Outcome::Declined;
        replica.close();
        return result;
    }

    // The inserts join the data module's main transaction and stay uncommitted until every row has
    // been processed.
    fb::Transaction& main = context.IBTransaction1();
    const QString sql = insertSql();
    fb::Statement insert(main, sql.toStdString());
    // Shares the transaction, so it also sees rows inserted earlier in this run.
    fb::Statement staged(main, "SELECT COUNT(*) FROM CORVELANEENTRATEREPLICA WHERE ID_EXPORTED_RECORD = :ID");
    // OPERATORE is bound once; the per-row binds touch only the mapped parameters, so it stays in
    // place.
    insert.set("OPERATORE", context.GetNumUser());

    odbc::QueryBuilder select;
    select << "SELECT " << odbc::sqlText(selectList()) << " FROM " << odbc::sqlText(view) << conditions();
    odbc::Statement rows(connection, select);
    rows.execute();
    std::vector<qint64> toFlag;
    qint64 read = 0;
    int percent = -1;
    m_ui.progress(0);
    while (rows.fetch()) {
        // Filled as the row is converted, so a failure part way through logs the values up to that
        // column.
        std::vector<std::pair<QString, QString>> parameters{
            {QStringLiteral("OPERATORE"), QString::number(context.GetNumUser())}};
        std::optional<qint64> key;
        try {
            for (const Mapping& m : kMappings) {
                const Staged value = convert(rows, m);
                parameters.emplace_back(QString::fromLatin1(m.parameter), shown(value));
                bind(insert, m.parameter, value);
                // The key is taken only when ID_EXPORTED_RECORD converted to an integer; a row
                // with NULL there is always inserted and never flagged.
                if (QLatin1String(m.parameter) == QLatin1String("ID_EXPORTED_RECORD"))
                    if (const auto* n = std::get_if<qint64>(&value))
                        key = *n;
            }
            // A row whose key is already staged, such as one whose flag failed in an earlier run,
            // is not inserted again but is still flagged below.
            bool already = false;
            if (key) {
                staged.set("ID", *key);
                already = staged.scalarInt() > 0;
            }
            if (!already) {
                insert.execute();
                ++result.staged;
            }
            // Reached only when nothing threw, so a failed row stays unflagged and is offered
            // again on the next run.
            if (key)
                toFlag.push_back(*key);
        } catch (const fb::Error& e) {
            run.rowFailed(e.text(), sql, parameters);
        } catch (const odbc::Error& e) {
            run.rowFailed(e.text(), sql, parameters);
        }
        // Progress by rows read: with 200 found, the third row gives lround(1.5) = 2. When found
        // is 0 it jumps to 100, and values above 100, from rows beyond the count, are not shown.
        const int now =
            result.found > 0 ? int(std::lround(double(++read) * 100.0 / double(result.found))) : 100;
        if (now != percent && now <= 100)
            m_ui.progress(percent = now);
    }
    rows.closeCursor();

    try {
        // A full commit: the main transaction starts again on its next use.
        main.commit();
    } catch (const fb::Error& e) {
        // Nothing was staged, so nothing may be flagged: the next run copies the rows again.
        try {
            // A rollback failure is ignored; the commit error is the one reported.
            main.rollback();
        } catch (const fb::Error&) {
        }
        m_ui.progress(-1);
        // No row counts as staged, and toFlag is dropped, so no source row gets marked.
        result.staged = 0;
        result.outcome = Outcome::Failed;
        result.message = e.text();
        m_ui.error(result.message);
        replica.close();
        return result;
    }

    // Prepared once with a placeholder 0 for the key; each key is then bound into its first
    // parameter.
    odbc::QueryBuilder flagSql;
    flagSql << "UPDATE " << odbc::sqlText(view)
            << " SET c22_fltrasfhost = 1 WHERE VW_idpch = " << odbc::value(qint64(0));
    odbc::Statement flag(connection, flagSql);
    // Flagging runs only after the commit, so a source row is never marked as transferred while
    // its staged copy could still be rolled back.
    for (const qint64 key : toFlag) {
        try {
            flag.bind(0, key).execute();
            ++result.flagged;
        } catch (const odbc::Error& e) {
            // A flag failure leaves the staged copy in place; the next run skips the insert
            // through the duplicate check and tries the flag again.
            run.rowFailed(e.text(), flag.sql(), {{QStringLiteral("VW_idpch"), QString::number(key)}});
        }
    }
    m_ui.progress(-1);
    replica.close();
    m_ui.information(QStringLiteral("Operazione completata"));
    // Staged even when some rows failed; the failed count tells how many.
    result.outcome = Outcome::Staged;
    return result;
}

} // namespace corvelane
