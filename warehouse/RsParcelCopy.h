#pragma once

#include <QString>

namespace corvelane {

class Interaction;
class TTabXForm;

// How a run of "Ottieni RS da Depotrix" ended.
struct RsParcelCopyResult {
    enum class Outcome {
        Copied,       // every parcel was created, found present or reported, and the rows committed
        NothingFound, // "Non sono stati individuati colli RS"
        Refused,      // a host database not configured or not found: a warning
        Declined,     // the user answered No
        Failed,       // a host database unreachable, or the run failed: nothing kept
    };
    Outcome outcome = Outcome::Refused;
    qint64 found = 0;   // "Totale colli rilevati"
    qint64 created = 0; // "Totale colli creati"
    qint64 present = 0; // "Totale colli già presenti"
    qint64 failed = 0;  // "Totale record falliti"
    QString message;    // the text shown last
};

// Copies every parcel of the host warehouse database in status "RS" into the stock table
// CORVELANE_MAGAZZINO, with the transport data of its inbound document from the document
// database. A parcel whose label the stock table holds already is left alone, so a second run
// creates nothing. The label is kept to its first 10 characters, and that key is what the
// presence check looks for. The rows are written in the host context's shared transaction and
// committed once at the end.
class RsParcelCopy {
public:
    RsParcelCopy(TTabXForm& context, Interaction& ui);

    RsParcelCopyResult run();

    // The statements, for the test that prepares them all.
    static QString parcelsSql();
    static QString parcelCountSql();
    static QString documentSql();
    static QString presenceSql();
    static QString insertSql();

    // The stored key of a label: its first 10 characters.
    static QString key(const QString& label);

private:
    RsParcelCopyResult finish(RsParcelCopyResult result, RsParcelCopyResult::Outcome outcome,
                              const QString& message);

    TTabXForm& m_context;
    Interaction& m_ui;
};

} // namespace corvelane
