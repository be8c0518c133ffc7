/*
 * Stores and restores window rectangles in STOPOS1, keyed by project, situation and user. Each
 * method opens its own transaction on the attachment, and both share one SELECT and one
 * key-binding helper. save reads first, then either returns untouched, updates the existing row or
 * inserts a new one. It commits only when it has written something.
 */
#include "frame/WindowPositionStore.h"

#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace corvelane {

namespace {

constexpr const char* kSelect = "SELECT POSX, POSY, DIMX, DIMY FROM STOPOS1 WHERE CODICESITUAZIONE = :SITUAZIONE "
                                "AND CODICEUTENTE = :UTENTE AND CODICEPROGETTO = :PROGETTO";

// Binds the three key parameters that the SELECT, UPDATE and INSERT texts all use, chaining the
// set calls.
void bindKey(fb::Statement& s, int user, int situation, int project) {
    s.set("SITUAZIONE", situation).set("UTENTE", user).set("PROGETTO", project);
}

} // namespace

// When no row matches the key the result is nullopt; the transaction is used only for reading and
// is never committed here.
std::optional<QRect> WindowPositionStore::restore(int userNumber, int situation, int project) {
    fb::Transaction transaction(m_database);
    fb::Statement query(transaction, kSelect);
    bindKey(query, userNumber, situation, project);
    query.execute();
    if (!query.fetch())
        return std::nullopt;
    return QRect(int(query.integer("POSX")), int(query.integer("POSY")), int(query.integer("DIMX")),
                 int(query.integer("DIMY")));
}

void WindowPositionStore::save(int userNumber, int situation, int project, const QRect& geometry) {
    fb::Transaction transaction(m_database);
    fb::Statement query(transaction, kSelect);
    bindKey(query, userNumber, situation, project);
    query.execute();
    // Whether a row was found decides between UPDATE and INSERT below.
    const bool exists = query.fetch();
    // An unchanged rectangle returns before any write or commit. For example, a stored (10, 20,
    // 800, 600) compared with the same geometry writes nothing.
    if (exists && QRect(int(query.integer("POSX")), int(query.integer("POSY")), int(query.integer("DIMX")),
                        int(query.integer("DIMY"))) == geometry)
        return;
    // The read cursor is closed before the write statement runs in the same transaction.
    query.closeCursor();
    fb::Statement write(transaction,
                        exists ? "UPDATE \"STOPOS1\" SET POSX = :POSX, POSY = :POSY, DIMX = :DIMX, DIMY = :DIMY "
                                 "WHERE CODICESITUAZIONE = :SITUAZIONE AND CODICEUTENTE = :UTENTE "
                                 "AND CODICEPROGETTO = :PROGETTO"
                               : "INSERT INTO \"STOPOS1\" (CODICEPROGETTO, CODICESITUAZIONE, CODICEUTENTE, "
                                 "POSX, POSY, DIMX, DIMY) VALUES (:PROGETTO, :SITUAZIONE, :UTENTE, "
                                 ":POSX, :POSY, :DIMX, :DIMY)");
    bindKey(write, userNumber, situation, project);
    write.set("POSX", geometry.x()).set("POSY", geometry.y()).set("DIMX", geometry.width());
    write.set("DIMY", geometry.height());
    write.execute();
    // Commit comes only after the write has succeeded; an exception from execute skips it.
    transaction.commit();
}

} // namespace corvelane
