#pragma once

#include "intake/AnalysisFindings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace corvelane {

class Interaction;
class SenderRegistry;
struct AcquisitionRequest;
struct PreparedFile;
namespace fb {
class Transaction;
} // namespace fb
class ShipmentFileReader;

// The analysis of an integrated shipment file before it is acquired: the checks over the
// whole file that either pass or forbid the acquisition. Every finding is one line of the
// summary memo (cleared first); the checks run in a fixed order and the analysis stops after
// the first check that blocks, once that check has examined all of its values.
//
// In order: the File Number (present, one per file, not acquired yet); the Shipment No
// checks (valid and new numbers, missing barcodes, one consignee per shipment); the Extra
// Ref. Ord. checks; postcodes and provinces against CAP_PROVINCE; RS [29] per shipment; the
// quantity check; the post-2020 consolidation; the consignee code check; the delivery-note
// (ALBARAN) checks; the sender checks. Which run depends on the depositor's settings and the
// options of the acquisition, read from the prepared file and the request.
//
// The main-archive queries run in the analysis' transaction, which the writing stage goes on
// using; nothing is written.
class FileAnalysis {
public:
    // `senders` is needed only for depositors in sender mode 3 or 4 (the preparation stops
    // those without one).
    FileAnalysis(const AcquisitionRequest& request, const PreparedFile& file, fb::Transaction& transaction,
                 Interaction& ui, SenderRegistry* senders);
    ~FileAnalysis();

    // The findings, acquirable when the file may be acquired: the File Number as the file
    // gives it (CORVELANE_NAME holds it with each apostrophe as "´", and is looked up so),
    // the missing-barcode mark, the post-2020 figures and the senders to code. Database
    // errors propagate.
    const AnalysisFindings& run();
    // What the last run found so far, also when an error stopped it.
    const AnalysisFindings& findings() const { return m_findings; }

private:
    struct Survey;
    bool survey();
    bool checkFileNumber();
    bool checkShipmentNumbers();
    bool checkExtraRefOrd();
    bool checkPostcodes();
    bool checkRs();
    bool checkQuantities();
    bool checkPost2020();
    bool checkConsigneeCodes();
    bool checkDeliveryNotes();
    bool checkSenders();
    // The sender checks, one per sender mode.
    bool checkNamedSenders();
    bool checkSendersByName();
    bool checkSendersByCode();

    // Called by scanSenders for each line while no anomaly has been found, with the line's
    // SENDER [50] and SENDER_CODE [106]; may add an anomaly and returns false to end the scan.
    using SenderLine = std::function<bool(const QString& sender, const QString& code,
                                          const ShipmentFileReader& reader, QStringList& anomalies)>;
    // One pass over the file: a line without SENDER [50] (or, in mode 4, SENDER_CODE [106])
    // adds an anomaly. False, with the memo line written, when the file cannot be read.
    bool scanSenders(QStringList& anomalies, const SenderLine& line);
    // True without anomalies; otherwise writes them under the mode line.
    bool noSenderAnomalies(const QStringList& anomalies);
    QString senderModeLine() const;
    SenderRegistry& registry();
    void memo(const QString& line);

    const AcquisitionRequest& m_request;
    const PreparedFile& m_file;
    fb::Transaction& m_transaction;
    Interaction& m_ui;
    SenderRegistry* m_senders;
    AnalysisFindings m_findings;
    std::unique_ptr<Survey> m_survey;
};

} // namespace corvelane
