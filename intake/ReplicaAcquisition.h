#pragma once

#include "frame/RecordingInteraction.h"
#include "intake/AcquisitionRequest.h"
#include "intake/AcquisitionResult.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace corvelane {

class ShipmentFileConverter;
class TTabXForm;
namespace fb {
class Transaction;
}

// The acquisition of a file that the Import from Replica generated (work type 1). It creates
// no shipment: every line goes into the Replica history, one CORVELANE_RIT_REPLICA header per
// Shipment No linked to its live shipment by ID (0 when there is none) and one
// CORVELANE_COLLI_RIT_REPLICA row per line. The headers are checked per Replica list and
// grouping, marked 'PRONTO_PER_CRM' and, in the Standard mode, the Replica rows of the file's
// FileNumber01Replica values are flagged as transferred. The return into the shipments is the
// caller's next step.
//
// The loading is one transaction: a line that cannot be written leaves nothing of the run.
// Numbers and dates are read as written (decimal comma, day/month/year): a value that does
// not read stops the loading like any other insert error.
class ReplicaAcquisition {
public:
    // Flags the Replica rows of these FileNumber01Replica values as transferred; raises with
    // the reason when the Replica connection cannot be opened or the rows cannot be flagged.
    using FileNumberMarking = std::function<void(TTabXForm& context, const QStringList& fileNumbers)>;

    // Without a converter a configured conversion script cannot run; without a marking the
    // Replica rows are never flagged.
    ReplicaAcquisition(const AcquisitionRequest& request, ShipmentFileConverter* converter,
                       FileNumberMarking marking);

    // "Import completato" gives Acquired; header differences Refused; No to the file-name
    // question Declined; a load, conversion or connection failure Failed.
    AcquisitionResult run();

    // The statuses of a history header.
    static constexpr const char* kToValidate = "DA_VALIDARE";
    static constexpr const char* kCancelled = "ANNULLATO";
    static constexpr const char* kReady = "PRONTO_PER_CRM";

private:
    enum class Stop { Done, Refused, Failed };
    Stop walk();
    bool headersAgree(const QString& file, bool skipFirstLine);
    bool load(const QString& file, bool skipFirstLine, fb::Transaction& transaction);
    void checkLists(fb::Transaction& transaction);
    void checkGroupings(fb::Transaction& transaction);
    bool markReplica();
    void consolidate(fb::Transaction& transaction);

    const AcquisitionRequest& m_request;
    RecordingInteraction m_ui;
    ShipmentFileConverter* m_converter;
    FileNumberMarking m_marking;
    TTabXForm& m_context;
    QDateTime m_at;
    QStringList m_replicaFileNumbers;
    AcquisitionResult m_result;
};

} // namespace corvelane
