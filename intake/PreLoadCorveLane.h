#pragma once

#include <algorithm>

#include <QString>

namespace corvelane {

class Clock;
class Interaction;
class ShipmentFileReader;
namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// What the acquisition hands to the pre-load.
struct PreLoadInput {
    QString fileToRead; // the client's file after any conversion
    QString chosenFile; // the file as the user chose it: the integrated file is named after it
    QString depositor;  // the depositor code (DepositanteDepotrix)
    QString cartonSign; // the depositor's carton sign, recorded with every identifier handed out
    bool skipFirstLine = false;
    // The depositor's ABILITAAUTOCALCSHIPMENTNO: shipments without a Shipment No are told
    // apart by ShipmentNumberCli [103] instead of Cust. Deliv. Code [34].
    bool autoShipmentNo = false;
};

// The pre-load of a client's shipment file. The file is loaded row by row into
// CORVELANE_PRELOAD of the main archive under a new session number (drawn in the dispenser
// archive), every malformed value is reported, the invariants of the whole file are checked
// (one File Number, a shipment reference on every row), every shipment gets an
// IDShipmentNoZelko [82] of the operator's own, registered in STOSHIPMENTNOZELKO of the
// dispenser archive, and on confirmation an integrated copy of the file is written that
// carries field 82 (and Shipment No [03] where the client left it empty). Every finding goes
// to the interaction's memo.
//
//     PreLoadCorveLane preLoad(archive, dispenser, user, clock, ui);
//     if (preLoad.PreLoadFile(input) && userSaysYes)
//         preLoad.writeIntegratedFile();   // then acquire preLoad.integratedFile()
//     ... on any later stop: PreLoadCorveLane::markSessionError(dispenser, preLoad.session(), ui)
class PreLoadCorveLane {
public:
    // What groups the rows of one shipment.
    enum class Reference { None, ShipmentNo, CustDelivCode, ShipmentNumberCli };

    PreLoadCorveLane(fb::Attachment& mainArchive, fb::Attachment& dispenser, int userNumber,
                     const Clock& clock, Interaction& ui);

    // Runs the whole pre-load; true when the file may be acquired. The memo then ends with the
    // question for the user. On false nothing of a rejected file is kept (or, when the
    // identifiers turn out inconsistent after they were recorded, they are marked 'ERRORE').
    // The file is read twice: once for the few fields that decide how its shipments are told
    // apart, so that each row goes in with its IDShipmentNoZelko, then whole.
    bool PreLoadFile(const PreLoadInput& input);

    // How many rows go to the archive in one statement (0: as the road asks). Through a
    // server a block of rows saves the round trips of the others; embedded, where a statement
    // costs no round trip, a block costs more processor time than the rows one by one, so
    // each goes on its own.
    void setRowsPerBlock(int rows) { m_rowsPerBlock = std::max(rows, 0); }

    // The session number once PreLoadFile succeeded, otherwise 0.
    qint64 session() const { return m_session; }
    // The integrated file: beside the chosen file, named by the session as "0000000" followed
    // by the chosen file's name.
    const QString& integratedFile() const { return m_integratedFile; }
    Reference reference() const { return m_reference; }
    // "Shipment No [03]", "Cust. Deliv. Code [34]" or "ShipmentNumberCli [103]".
    static QString referenceLabel(Reference reference);

    // Writes the integrated file from the session's rows (Windows-1252, CR LF, every field
    // followed by ";"). False, with the reason shown, when it cannot be written.
    bool writeIntegratedFile();

    // Marks the registry rows of a session 'ERRORE', in a transaction of its own: the
    // acquisition that asked for them has been abandoned. False, with the reason shown, when
    // the registry cannot be written. A session of 0 has nothing to mark.
    static bool markSessionError(fb::Attachment& dispenser, qint64 session, Interaction& ui);

private:
    struct Survey;

    bool run(fb::Transaction& main, fb::Transaction& dispenser);
    void survey(ShipmentFileReader& reader, Survey& survey);
    void registerIdentifiers(fb::Transaction& dispenser, qint64 session, Reference reference, Survey& survey);
    bool loadRows(ShipmentFileReader& reader, fb::Transaction& main, qint64 session, Reference reference,
                  const Survey& survey);
    void assignIdentifiers(fb::Transaction& main, fb::Transaction& dispenser, qint64 session,
                           Reference reference, const QString& fileNumber);
    bool assignmentIsConsistent(fb::Transaction& main, qint64 session, Reference reference);
    void memo(const QString& line);

    fb::Attachment& m_mainArchive;
    fb::Attachment& m_dispenser;
    int m_userNumber;
    const Clock& m_clock;
    Interaction& m_ui;
    PreLoadInput m_input;
    qint64 m_session = 0;
    QString m_integratedFile;
    Reference m_reference = Reference::None;
    int m_memoLines = 0;
    int m_rowsPerBlock = 0;
};

} // namespace corvelane
