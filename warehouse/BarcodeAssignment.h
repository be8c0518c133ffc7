#pragma once

#include <QString>

namespace corvelane {

class Interaction;
class TDataModuleCorvelane;

// How a run of "Metti barcode Zelko dove manca" ended.
struct BarcodeAssignmentResult {
    enum class Outcome {
        Assigned,       // every carton without barcode got one, the range is logged
        NothingMissing, // "Non ci sono record senza barcode"
        Refused,        // no depositor, or no carton sign: a warning, nothing written
        Declined,       // the user answered No
        Failed,         // the host database unreachable, or the run failed and was rolled back
    };
    Outcome outcome = Outcome::Refused;
    qint64 total = 0;   // cartons of the main archive
    qint64 missing = 0; // of which without barcode
    qint64 assigned = 0;
    QString first; // the range given out
    QString last;
    QString message; // the text shown last
};

// Gives every carton of the main archive without a carton barcode (CODICE10_ORSETA) one of the
// logistics company's: the depositor's carton sign followed by a number of the host warehouse
// database's parcel counter, and logs the range in LOG_GEN_BARCODE for the shipment export.
//
// The numbers are drawn as one block of the counter, so the logged range holds exactly this
// run's barcodes, consecutive, even while parcel entry draws from the same counter. The
// cartons, the log row and nothing else are written in one transaction of the main archive:
// a failure leaves every carton as it was (the block drawn is lost, as generator values are).
class BarcodeAssignment {
public:
    BarcodeAssignment(TDataModuleCorvelane& dataModule, Interaction& ui);

    BarcodeAssignmentResult run();

    // The sign followed by the number, "0000000": padded, never cut.
    static QString barcode(const QString& sign, qint64 number);

private:
    BarcodeAssignmentResult finish(BarcodeAssignmentResult result, BarcodeAssignmentResult::Outcome outcome,
                                   const QString& message);

    TDataModuleCorvelane& m_dataModule;
    Interaction& m_ui;
};

} // namespace corvelane
