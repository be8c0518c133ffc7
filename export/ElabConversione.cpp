/*
 * Runs the one-time snapshot upgrade of CORVELANE_ORIG and CORVELANE_COLLI_ORIG on a Firebird
 * database. Helpers in the anonymous namespace read the system tables (column names, primary keys,
 * NOT NULL flags, constraints), so every step can test whether its work is already in the archive.
 * steps() builds an ordered list of steps, each with a log text, a done check and a run action.
 * runStep() gives each step its own transaction. Converti() refuses an upgraded archive or a
 * mismatched server, asks for confirmation, then runs the steps in order and stops at the first
 * failure.
 */
#include "export/ElabConversione.h"

#include "frame/DbHelpers.h"
#include "frame/Interaction.h"
#include "platform/db/Attachment.h"
#include "platform/db/Identifier.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <utility>

namespace corvelane {

namespace {

// Unquoted Firebird identifiers are stored upper-case, so these names match the trimmed text read
// from the system tables.
const QString Master = QStringLiteral("CORVELANE_ORIG");
const QString Cartons = QStringLiteral("CORVELANE_COLLI_ORIG");
const QString MasterKey = QStringLiteral("CORVELANE_ORIG_PK");
const QString CartonsKey = QStringLiteral("CORVELANE_COLLI_ORIG_PK");
const QString SnapshotColumn = QStringLiteral("ID_SNAPSHOT");

// The snapshot columns of the masters, in the order they take at the front of the table.
const std::vector<std::pair<QString, QString>> MasterColumns = {
    {QStringLiteral("ID_SNAPSHOT"), QStringLiteral("INTEGER")},
    {QStringLiteral("TIPO"), QStringLiteral("VARCHAR(20)")},
    {QStringLiteral("DATAORA"), QStringLiteral("TIMESTAMP")},
    {QStringLiteral("OPERATORE"), QStringLiteral("INTEGER")},
};
// The key lists are compared with primaryKeyOf's segments in position order, so their order
// matters as much as their content.
const QStringList MasterKeyColumns = {QStringLiteral("ID_SNAPSHOT")};
const QStringList CartonsKeyColumns = {QStringLiteral("ID_SNAPSHOT"), QStringLiteral("ID_PRATICA"),
                                       QStringLiteral("PROGRESSIVO")};

QStringList columnsOf(fb::Transaction& transaction, const QString& table) {
    QStringList names;
    columnNames(transaction.attachment(), table, transaction, names);
    return names;
}

// Names come back in MasterColumns order and only for columns absent from the table; the list is
// empty once all four exist.
QStringList missingMasterColumns(fb::Transaction& transaction) {
    const QStringList present = columnsOf(transaction, Master);
    QStringList missing;
    for (const auto& column : MasterColumns)
        if (!present.contains(column.first))
            missing << column.first;
    return missing;
}

struct PrimaryKey {
    QString name;
    QStringList columns;
};

// The LEFT JOIN still yields a row when a key has no segments; the first row names the key and
// each non-null FIELD is appended by position, e.g. the finished cartons key gives
// {CORVELANE_COLLI_ORIG_PK, [ID_SNAPSHOT, ID_PRATICA, PROGRESSIVO]}. A table without a primary key
// gives nullopt.
std::optional<PrimaryKey> primaryKeyOf(fb::Transaction& transaction, const QString& table) {
    fb::Statement query(transaction,
                        "SELECT TRIM(C.RDB$CONSTRAINT_NAME) AS NAME, TRIM(S.RDB$FIELD_NAME) AS FIELD "
                        "FROM RDB$RELATION_CONSTRAINTS C "
                        "LEFT JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                        "WHERE C.RDB$RELATION_NAME = :TABELLA AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                        "ORDER BY S.RDB$FIELD_POSITION");
    query.set("TABELLA", table);
    query.execute();
    std::optional<PrimaryKey> key;
    while (query.fetch()) {
        if (!key)
            key = PrimaryKey{query.text("NAME"), {}};
        if (!query.isNull("FIELD"))
            key->columns << query.text("FIELD");
    }
    return key;
}

// A key on the right columns under another name, or with its columns in another order, counts as
// absent.
bool hasKey(fb::Transaction& transaction, const QString& table, const QString& name,
            const QStringList& columns) {
    const auto key = primaryKeyOf(transaction, table);
    return key && key->name == name && key->columns == columns;
}

// COALESCE turns an unset RDB$NULL_FLAG into 0, so only an explicit 1 counts as NOT NULL.
bool isNotNull(fb::Transaction& transaction, const QString& table, const QString& column) {
    fb::Statement query(transaction, "SELECT COALESCE(RDB$NULL_FLAG, 0) FROM RDB$RELATION_FIELDS "
                                     "WHERE RDB$RELATION_NAME = :TABELLA AND RDB$FIELD_NAME = :CAMPO");
    query.set("TABELLA", table).set("CAMPO", column);
    return query.scalarInt() == 1;
}

// The constraints of the masters that stand in the way of the snapshot key: all of them
// (the old key on the shipment above all) except those the upgrade itself puts there, the
// snapshot key and the NOT NULL rule of ID_SNAPSHOT. Ordered by kind descending, so that a
// key goes before the NOT NULL rules of its columns.
QStringList masterConstraintsToDrop(fb::Transaction& transaction) {
    // Checked before the query, so a constraint named CORVELANE_ORIG_PK on other columns is still
    // dropped and later re-created by step 12.
    const bool snapshotKeyPresent = hasKey(transaction, Master, MasterKey, MasterKeyColumns);
    fb::Statement query(transaction,
                        "SELECT TRIM(C.RDB$CONSTRAINT_NAME) AS NAME, TRIM(C.RDB$CONSTRAINT_TYPE) AS KIND, "
                        "TRIM(N.RDB$TRIGGER_NAME) AS NOTNULLFIELD "
                        "FROM RDB$RELATION_CONSTRAINTS C "
                        "LEFT JOIN RDB$CHECK_CONSTRAINTS N ON N.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
                        "  AND C.RDB$CONSTRAINT_TYPE = 'NOT NULL' "
                        "WHERE C.RDB$RELATION_NAME = :TABELLA "
                        "ORDER BY C.RDB$CONSTRAINT_TYPE DESC, C.RDB$CONSTRAINT_NAME");
    query.set("TABELLA", Master);
    query.execute();
    QStringList names;
    while (query.fetch()) {
        const QString name = query.text("NAME");
        if (snapshotKeyPresent && name == MasterKey)
            continue;
        // For a NOT NULL constraint, the joined RDB$CHECK_CONSTRAINTS row holds the column name in
        // RDB$TRIGGER_NAME, so only the rule on ID_SNAPSHOT survives.
        if (query.text("KIND") == QLatin1String("NOT NULL") && query.text("NOTNULLFIELD") == SnapshotColumn)
            continue;
        names << name;
    }
    return names;
}

qint64 count(fb::Transaction& transaction, const char* sql) {
    fb::Statement query(transaction, sql);
    return query.scalarInt();
}

// "3.0.11" gives 3 and "2.5.9" gives 2; an empty or non-numeric text fails toInt and gives 0,
// which the callers treat as unknown.
int majorVersion(const QString& engineVersion) {
    bool ok = false;
    const int major = engineVersion.section(QLatin1Char('.'), 0, 0).toInt(&ok);
    return ok ? major : 0;
}

} // namespace

TElabConversione::TElabConversione(fb::Attachment& database, Interaction& ui, const Clock& clock)
    : m_database(database), m_ui(ui), m_clock(clock) {}

// Uses its own read-committed transaction; any fb::Error, or a query returning no row, gives an
// empty string.
QString TElabConversione::engineVersion(fb::Attachment& database) {
    try {
        fb::Transaction transaction(database, fb::TransactionOptions::readCommitted());
        fb::Statement query(transaction,
                            "SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE");
        query.execute();
        return query.fetch() ? query.text(0).trimmed() : QString();
    } catch (const fb::Error&) {
        return {};
    }
}

// Only a major of 2 selects 2.5: "4.0.1" and an unreadable version both give V3.
FirebirdVersion TElabConversione::versionFor(const QString& engineVersion) {
    return majorVersion(engineVersion) == 2 ? FirebirdVersion::V2_5 : FirebirdVersion::V3;
}

// Example: V3 with "2.5.9" has major 2 and is refused, while an empty version has major 0 and
// suits either choice.
bool TElabConversione::suits(FirebirdVersion choice, const QString& engineVersion) {
    const int major = majorVersion(engineVersion);
    if (major == 0)
        return true;
    // Firebird 2.5 cannot set a column NOT NULL by ALTER; from 3 on the system tables are
    // read-only, so the 2.5 way is refused there.
    return choice == FirebirdVersion::V2_5 ? major == 2 : major >= 3;
}

QString TElabConversione::label(FirebirdVersion version) {
    return version == FirebirdVersion::V2_5 ? QStringLiteral("2.5") : QStringLiteral("3");
}

// Only all four checks true means complete, so a run that stopped partway is not refused by
// Converti.
bool TElabConversione::upgradeComplete() {
    fb::Transaction transaction(m_database, fb::TransactionOptions::readCommitted());
    return missingMasterColumns(transaction).isEmpty() &&
           columnsOf(transaction, Cartons).contains(SnapshotColumn) &&
           hasKey(transaction, Master, MasterKey, MasterKeyColumns) &&
           hasKey(transaction, Cartons, CartonsKey, CartonsKeyColumns);
}

// Step texts begin with " - ", so a memo line reads like "10:15:02 - Inizio".
void TElabConversione::log(const QString& text) {
    m_ui.memo(m_clock.now().toString(QStringLiteral("hh:mm:ss")) + text);
}

// Runs the statement inside the step's transaction, so its effect commits or rolls back with that
// step.
void TElabConversione::execute(fb::Transaction& transaction, const QString& sql) {
    m_database.executeImmediate(transaction, sql.toStdString());
}

// Each done check must be true after its run commits, or a second run would repeat the step; the
// order matters, since numbering precedes the cleanup, the NOT NULL rules and the keys.
std::vector<TElabConversione::Step> TElabConversione::steps(FirebirdVersion version) {
    std::vector<Step> all;

    all.push_back({QStringLiteral(" - Aggiunta nuovi campi a CORVELANE_ORIG (1 di 13)"),
                   [](fb::Transaction& t) { return missingMasterColumns(t).isEmpty(); },
                   [this](fb::Transaction& t) {
                       // run is only reached when done is false, so at least one ADD clause
                       // exists; e.g. with TIPO and OPERATORE missing the statement is "ALTER
                       // TABLE CORVELANE_ORIG ADD TIPO VARCHAR(20), ADD OPERATORE INTEGER".
                       const QStringList missing = missingMasterColumns(t);
                       QStringList additions;
                       for (const auto& [name, type] : MasterColumns)
                           if (missing.contains(name))
                               additions << QStringLiteral("ADD %1 %2").arg(name, type);
                       execute(t, QStringLiteral("ALTER TABLE CORVELANE_ORIG ") +
                                      additions.join(QStringLiteral(", ")));
                   }});

    all.push_back({QStringLiteral(" - Riposizionamento nuovi campi CORVELANE_ORIG (2 di 13)"),
                   [](fb::Transaction& t) {
                       QStringList expected;
                       for (const auto& column : MasterColumns)
                           expected << column.first;
                       // Compares the first four column names with MasterColumns by position; a
                       // table with fewer columns fails the comparison.
                       return columnsOf(t, Master).mid(0, expected.size()) == expected;
                   },
                   [this](fb::Transaction& t) {
                       // Positions 1 to 4 follow MasterColumns order, which is what the check
                       // above expects.
                       execute(t, QStringLiteral("ALTER TABLE CORVELANE_ORIG ALTER ID_SNAPSHOT POSITION 1, "
                                                 "ALTER TIPO POSITION 2, ALTER DATAORA POSITION 3, "
                                                 "ALTER OPERATORE POSITION 4"));
                   }});

    all.push_back({QStringLiteral(" - Aggiunta nuovo campo a CORVELANE_COLLI_ORIG (3 di 13)"),
                   [](fb::Transaction& t) { return columnsOf(t, Cartons).contains(SnapshotColumn); },
                   [this](fb::Transaction& t) {
                       execute(t, QStringLiteral("ALTER TABLE CORVELANE_COLLI_ORIG ADD ID_SNAPSHOT INTEGER"));
                   }});

    all.push_back(
        {QStringLiteral(" - Riposizionamento nuovo campo CORVELANE_COLLI_ORIG (4 di 13)"),
         [](fb::Transaction& t) { return columnsOf(t, Cartons).value(0) == SnapshotColumn; },
         [this](fb::Transaction& t) {
             execute(t, QStringLiteral("ALTER TABLE CORVELANE_COLLI_ORIG ALTER ID_SNAPSHOT POSITION 1"));
         }});

    all.push_back(
        {QStringLiteral(" - Check generatore ID_SNAPSHOT_COUNTER (5 di 13)"),
         [](fb::Transaction& t) {
             return count(t, "SELECT COUNT(*) FROM RDB$GENERATORS "
                             "WHERE RDB$GENERATOR_NAME = 'ID_SNAPSHOT_COUNTER'") > 0;
         },
         [this](fb::Transaction& t) { execute(t, QStringLiteral("CREATE GENERATOR ID_SNAPSHOT_COUNTER")); }});

    // Only the copies not numbered yet: a repeated run leaves the numbers given before.
    all.push_back(
        {QStringLiteral(" - Valorizzazione ID_SNAPSHOT (6 di 13)"),
         [](fb::Transaction& t) {
             return count(t, "SELECT COUNT(*) FROM CORVELANE_ORIG WHERE ID_SNAPSHOT IS NULL") == 0;
         },
         [this](fb::Transaction& t) {
             // Masters still unnumbered get generator values in ID order and kind 'ORIGINALE', and
             // their cartons (ID_PRATICA = master ID) get the same number; e.g. masters 5 and 9
             // with the counter at 0 become snapshots 1 and 2. Cartons without a master stay NULL
             // for step 7.
             execute(t, QStringLiteral(
                            "EXECUTE BLOCK AS\n"
                            "DECLARE VARIABLE ID_MASTER INTEGER;\n"
                            "DECLARE VARIABLE NUMERO INTEGER;\n"
                            "BEGIN\n"
                            "  FOR SELECT ID FROM CORVELANE_ORIG WHERE ID_SNAPSHOT IS NULL ORDER BY ID\n"
                            "      INTO :ID_MASTER DO\n"
                            "  BEGIN\n"
                            "    NUMERO = GEN_ID(ID_SNAPSHOT_COUNTER, 1);\n"
                            "    UPDATE CORVELANE_ORIG SET ID_SNAPSHOT = :NUMERO, TIPO = 'ORIGINALE'\n"
                            "      WHERE ID = :ID_MASTER AND ID_SNAPSHOT IS NULL;\n"
                            "    UPDATE CORVELANE_COLLI_ORIG SET ID_SNAPSHOT = :NUMERO\n"
                            "      WHERE ID_PRATICA = :ID_MASTER AND ID_SNAPSHOT IS NULL;\n"
                            "  END\n"
                            "END"));
         }});

    all.push_back(
        {QStringLiteral(" - Reset eventuali record CORVELANE_COLLI_ORIG senza master (7 di 13)"),
         [](fb::Transaction& t) {
             return count(t, "SELECT COUNT(*) FROM CORVELANE_COLLI_ORIG WHERE ID_SNAPSHOT IS NULL") == 0;
         },
         [this](fb::Transaction& t) {
             // Must run before step 11 sets the column NOT NULL and step 13 puts it in the key.
             execute(t, QStringLiteral("DELETE FROM CORVELANE_COLLI_ORIG WHERE ID_SNAPSHOT IS NULL"));
         }});

    all.push_back({QStringLiteral(" - Eliminazione constraints CORVELANE_ORIG (8 di 13)"),
                   [](fb::Transaction& t) { return masterConstraintsToDrop(t).isEmpty(); },
                   [this](fb::Transaction& t) {
                       // Drops in the query's order, so a key goes before the NOT NULL rules of
                       // its columns.
                       for (const QString& name : masterConstraintsToDrop(t))
                           execute(t, QStringLiteral("ALTER TABLE CORVELANE_ORIG DROP CONSTRAINT ") +
                                          fb::storedIdentifier(name));
                   }});

    // The cartons' key on the shipment's carton, whatever its name; the snapshot key stays.
    all.push_back({QStringLiteral(" - Eliminazione chiave primaria CORVELANE_COLLI_ORIG (9 di 13)"),
                   [](fb::Transaction& t) {
                       // Done when there is no key or it is exactly the snapshot key, so run is
                       // only reached when a key exists and the dereference below has a value.
                       const auto key = primaryKeyOf(t, Cartons);
                       return !key || (key->name == CartonsKey && key->columns == CartonsKeyColumns);
                   },
                   [this](fb::Transaction& t) {
                       execute(t, QStringLiteral("ALTER TABLE CORVELANE_COLLI_ORIG DROP CONSTRAINT ") +
                                      fb::storedIdentifier(primaryKeyOf(t, Cartons)->name));
                   }});

    // Builds one run action per table; the 2.5 path writes the system table flag directly, the
    // other uses ALTER, and both leave the flag that isNotNull reads.
    const auto notNull = [this, version](const QString& table) {
        return [this, version, table](fb::Transaction& t) {
            if (version == FirebirdVersion::V2_5) {
                fb::Statement update(t, "UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = 1 "
                                        "WHERE RDB$FIELD_NAME = :CAMPO AND RDB$RELATION_NAME = :TABELLA");
                update.set("CAMPO", SnapshotColumn).set("TABELLA", table);
                update.execute();
            } else {
                execute(t, QStringLiteral("ALTER TABLE %1 ALTER ID_SNAPSHOT SET NOT NULL").arg(table));
            }
        };
    };
    // Steps 10 and 11 follow the cleanup because setting NOT NULL needs every row numbered, and
    // they precede the keys because Firebird key columns must be NOT NULL.
    all.push_back({QStringLiteral(" - Settaggio ID_SNAPSHOT NOT NULL in CORVELANE_ORIG (10 di 13)"),
                   [](fb::Transaction& t) { return isNotNull(t, Master, SnapshotColumn); }, notNull(Master)});
    all.push_back({QStringLiteral(" - Settaggio ID_SNAPSHOT NOT NULL in CORVELANE_COLLI_ORIG (11 di 13)"),
                   [](fb::Transaction& t) { return isNotNull(t, Cartons, SnapshotColumn); },
                   notNull(Cartons)});

    all.push_back({QStringLiteral(" - Aggiunta chiave primaria a CORVELANE_ORIG (12 di 13)"),
                   [](fb::Transaction& t) { return hasKey(t, Master, MasterKey, MasterKeyColumns); },
                   [this](fb::Transaction& t) {
                       execute(t,
                               QStringLiteral("ALTER TABLE CORVELANE_ORIG ADD CONSTRAINT CORVELANE_ORIG_PK "
                                              "PRIMARY KEY (ID_SNAPSHOT)"));
                   }});

    // The composite key relies on step 6 having given all cartons of one master the same snapshot
    // number.
    all.push_back({QStringLiteral(" - Aggiunta chiave primaria a CORVELANE_COLLI_ORIG (13 di 13)"),
                   [](fb::Transaction& t) { return hasKey(t, Cartons, CartonsKey, CartonsKeyColumns); },
                   [this](fb::Transaction& t) {
                       execute(t,
                               QStringLiteral("ALTER TABLE CORVELANE_COLLI_ORIG ADD CONSTRAINT "
                                              "CORVELANE_COLLI_ORIG_PK PRIMARY KEY (ID_SNAPSHOT, ID_PRATICA, "
                                              "PROGRESSIVO)"));
                   }});
    return all;
}

// A skipped step is rolled back and logged with its number; a failing step or commit is rolled
// back, a rollback error is swallowed, the step's message is shown, and false stops the run with
// earlier steps kept.
bool TElabConversione::runStep(const Step& step, int number) {
    log(step.logText);
    fb::Transaction transaction(m_database, fb::TransactionOptions::concurrencyNoWait());
    try {
        if (step.done(transaction)) {
            transaction.rollback();
            log(QStringLiteral(" - Già eseguito, passo saltato (%1 di %2)").arg(number).arg(StepCount));
            return true;
        }
        step.run(transaction);
        transaction.commit();
        return true;
    } catch (const std::exception& e) {
        try {
            transaction.rollback();
        } catch (const std::exception&) {
            // The step's own error is the one worth showing.
        }
        m_ui.error(QStringLiteral("Conversione fallita\n") + QString::fromUtf8(e.what()));
        return false;
    }
}

// Refusals come before the question, so the user is only asked when the run could start.
bool TElabConversione::Converti(FirebirdVersion version) {
    try {
        if (upgradeComplete()) {
            m_ui.warning(QStringLiteral("Rilevata presenza campo ID_SNAPSHOT in CORVELANE_ORIG e/o "
                                        "CORVELANE_COLLI_ORIG: Conversione non consentita"));
            return false;
        }
    } catch (const std::exception& e) {
        m_ui.error(QStringLiteral("Conversione fallita\n") + QString::fromUtf8(e.what()));
        return false;
    }

    // An unreadable version comes back empty and passes suits, so only a known mismatch refuses.
    const QString server = engineVersion(m_database);
    if (!suits(version, server)) {
        m_ui.warning(
            QStringLiteral("La versione Firebird scelta (%1) non corrisponde a quella del server (%2): "
                           "Conversione non consentita")
                .arg(label(version), server));
        return false;
    }

    if (!m_ui.ask(QStringLiteral("Avviare la conversione?")))
        return false;

    log(QStringLiteral(" - Inizio"));
    const std::vector<Step> all = steps(version);
    // i + 1 is the step's 1-based number, matching the "(n di 13)" in its log text; the loop ends
    // at the first failed step.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!runStep(all[i], int(i) + 1))
            return false;
    log(QStringLiteral(" - Fine"));
    m_ui.information(QStringLiteral("Conversione completata"));
    return true;
}

} // namespace corvelane
