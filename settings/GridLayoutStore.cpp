/*
 * Reads, replaces and deletes the STOASP1 rows that hold one grid's column layout for a project,
 * situation and user, and reads the per-user flag that freezes those layouts. Each public method
 * opens its own transaction on the archive: load and the flag query use a concurrency-isolation
 * transaction with the options shown, while reset and save use a default one and commit it. save
 * normalises the columns first, then compares them with the stored rows inside its own
 * transaction, so an unchanged layout costs a read and no write.
 */
#include "settings/GridLayoutStore.h"

#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace corvelane {

namespace {

// Shared by load and save so both see the rows in the same shape. Ordering by POSIZIONE gives the
// rows in column order, and save's equality test relies on that, because normalised numbers
// positions 0, 1, 2 in vector order.
std::vector<GridColumnLayout> readRows(fb::Transaction& transaction, const GridLayoutKey& key) {
    fb::Statement query(
        transaction,
        "SELECT NOMECAMPO, POSIZIONE, LARGHEZZA, NOMECOLONNA, ORDINAMENTO, VISIBILE, COLORECOLONNA, "
        "ORIGINE FROM STOASP1 WHERE CODICESITUAZIONE = :SITUAZIONE AND CODICEUTENTE = :UTENTE "
        "AND CODICEPROGETTO = :PROGETTO ORDER BY POSIZIONE");
    query.set("SITUAZIONE", key.situation).set("UTENTE", key.user).set("PROGETTO", key.project);
    query.execute();
    std::vector<GridColumnLayout> rows;
    while (query.fetch()) {
        GridColumnLayout row;
        row.fieldName = query.text("NOMECAMPO");
        row.position = int(query.integer("POSIZIONE"));
        row.width = int(query.integer("LARGHEZZA"));
        row.caption = query.text("NOMECOLONNA");
        row.sortMark = int(query.integer("ORDINAMENTO"));
        // A NULL VISIBILE counts as visible, like the field's default of true; only a stored value
        // of 0 hides the column.
        row.visible = query.isNull("VISIBILE") || query.integer("VISIBILE") != 0;
        row.colour = int(query.integer("COLORECOLONNA"));
        row.origin = query.text("ORIGINE");
        rows.push_back(row);
    }
    return rows;
}

} // namespace

// Positions are rewritten from vector order, not kept: columns whose positions read 5, 2, 9 come
// out as 0, 1, 2. Field name and origin are upper-cased, and all three texts are cut to their
// column sizes, so a 70-character field name keeps its first 63 characters.
std::vector<GridColumnLayout> GridLayoutStore::normalised(const std::vector<GridColumnLayout>& columns) {
    std::vector<GridColumnLayout> rows = columns;
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].position = int(i);
        rows[i].fieldName = rows[i].fieldName.toUpper().left(kFieldNameSize);
        rows[i].caption = rows[i].caption.left(kCaptionSize);
        rows[i].origin = rows[i].origin.toUpper().left(kOriginSize);
    }
    return rows;
}

std::vector<GridColumnLayout> GridLayoutStore::load(const GridLayoutKey& key) {
    fb::Transaction transaction(
        m_archive, fb::TransactionOptions{fb::TransactionOptions::Isolation::Concurrency, false, true});
    return readRows(transaction, key);
}

void GridLayoutStore::reset(const GridLayoutKey& key) {
    fb::Transaction transaction(m_archive);
    fb::Statement remove(transaction, "DELETE FROM STOASP1 WHERE CODICESITUAZIONE = :SITUAZIONE "
                                      "AND CODICEUTENTE = :UTENTE AND CODICEPROGETTO = :PROGETTO");
    remove.set("SITUAZIONE", key.situation).set("UTENTE", key.user).set("PROGETTO", key.project);
    remove.execute();
    transaction.commit();
}

bool GridLayoutStore::save(const GridLayoutKey& key, const std::vector<GridColumnLayout>& columns) {
    const std::vector<GridColumnLayout> rows = normalised(columns);
    fb::Transaction transaction(m_archive);
    // The comparison runs after normalising, so a layout that differs only in case, in text beyond
    // the column sizes or in position numbering counts as unchanged, and the method returns before
    // any write.
    if (readRows(transaction, key) == rows)
        return false;
    // Replacing rather than updating also removes rows for columns the grid no longer has. The
    // delete and every insert share one transaction and are committed together at the end.
    fb::Statement remove(transaction, "DELETE FROM STOASP1 WHERE CODICESITUAZIONE = :SITUAZIONE "
                                      "AND CODICEUTENTE = :UTENTE AND CODICEPROGETTO = :PROGETTO");
    remove.set("SITUAZIONE", key.situation).set("UTENTE", key.user).set("PROGETTO", key.project);
    remove.execute();
    fb::Statement insert(
        transaction,
        "INSERT INTO STOASP1 (CODICEPROGETTO, CODICESITUAZIONE, CODICEUTENTE, NOMECAMPO, POSIZIONE, "
        "LARGHEZZA, NOMECOLONNA, ORDINAMENTO, VISIBILE, COLORECOLONNA, ORIGINE) VALUES (:PROGETTO, "
        ":SITUAZIONE, :UTENTE, :NOMECAMPO, :POSIZIONE, :LARGHEZZA, :NOMECOLONNA, :ORDINAMENTO, "
        ":VISIBILE, :COLORE, :ORIGINE)");
    // The key parameters stay bound for the whole loop; each pass rebinds only the column's own
    // values before executing.
    insert.set("SITUAZIONE", key.situation).set("UTENTE", key.user).set("PROGETTO", key.project);
    for (const GridColumnLayout& row : rows) {
        insert.set("NOMECAMPO", row.fieldName).set("POSIZIONE", row.position).set("LARGHEZZA", row.width);
        insert.set("NOMECOLONNA", row.caption).set("VISIBILE", row.visible ? 1 : 0).set("COLORE", row.colour);
        insert.set("ORIGINE", row.origin);
        // An unsorted column stores NULL in ORDINAMENTO rather than 0.
        if (row.sortMark == 0)
            insert.setNull("ORDINAMENTO");
        else
            insert.set("ORDINAMENTO", row.sortMark);
        insert.execute();
    }
    transaction.commit();
    return true;
}

bool GridLayoutStore::layoutMemoryDisabled(int user) {
    fb::Transaction transaction(
        m_archive, fb::TransactionOptions{fb::TransactionOptions::Isolation::Concurrency, false, true});
    fb::Statement query(transaction,
                        "SELECT TESTO FROM TABX WHERE NOME = 'DisabilitaMemPosGriglie' AND UTENTE = :UTENTE");
    query.set("UTENTE", user);
    query.execute();
    // Only a row whose TESTO is exactly "1" disables the memory; no row, or any other text such as
    // "0", leaves it enabled.
    return query.fetch() && query.text("TESTO") == QLatin1String("1");
}

} // namespace corvelane
