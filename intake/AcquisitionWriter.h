#pragma once

#include "intake/AcquisitionSummary.h"
#include "intake/WritingStage.h"

#include <functional>
#include <memory>

namespace corvelane {

class FilePallets;
class ReplicaTransferMarking;
class SenderCoding;

// The writing stage of a shipment file acquisition, after the user confirmed "Acquisire il
// file?": the file's shipments, cartons, clients, contacts, snapshots and orders go into the
// main archive in the analysis' transaction, committed once; then the Replica rows are
// marked, new senders coded and the client's pallets registered (each reported, none
// undoing the acquisition); then "Acquisizione completata".
//
// When an error escapes the per-shipment handling nothing of the file is kept: the
// transaction is rolled back, the pre-load session is marked 'ERRORE' and the error shown.
// The temporary files of the run are the caller's.
class AcquisitionWriter : public WritingStage {
public:
    // Without `pallets` the client's pallets are not registered (the memo says so).
    explicit AcquisitionWriter(std::unique_ptr<FilePallets> pallets = nullptr);
    ~AcquisitionWriter() override;

    // The steps after the commit that live elsewhere. Without them the writer says that they
    // are not configured.
    void setReplicaTransferMarking(std::unique_ptr<ReplicaTransferMarking> marking);
    void setSenderCoding(std::unique_ptr<SenderCoding> coding);
    // Called before each line is written, outside the handling of the line's own failures.
    void setBeforeLine(std::function<void(qint64 row)> beforeLine) { m_beforeLine = std::move(beforeLine); }

    WritingOutcome write(const WritingInput& input) override;

    // The totals of the last write.
    const AcquisitionSummary& summary() const { return m_summary; }

private:
    void markReplicaRows(const WritingInput& input, const QString& fileNumber);
    void codeSenders(const WritingInput& input);
    void registerPallets(const WritingInput& input, const QString& fileNumber);

    std::unique_ptr<FilePallets> m_pallets;
    std::unique_ptr<ReplicaTransferMarking> m_replica;
    std::unique_ptr<SenderCoding> m_senders;
    std::function<void(qint64)> m_beforeLine;
    AcquisitionSummary m_summary;
};

} // namespace corvelane
