#pragma once

#include "intake/AcquisitionLine.h"
#include "intake/AcquisitionSummary.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvelane {

class ConsigneeClients;
class GeneratorSource;
class Interaction;
class TSnapshotCorveLaneComponent;
struct AcquisitionRequest;
struct AnalysisFindings;
struct PreparedFile;
struct WritingInput;
namespace fb {
class Attachment;
class Statement;
class Transaction;
} // namespace fb

// The part of an acquisition that lives in its transaction: every line of the integrated file
// becomes shipments (CORVELANE) with their consignee and invoice-holder clients (CLIENTI) and
// contact (CONTATT), and cartons (CORVELANE_COLLI); then every shipment is frozen as it
// arrived (CORVELANE_ORIG, CORVELANE_COLLI_ORIG), the orders of each shipment are counted
// into CORVELANE_ORDINI, and the totals go to the summary memo. Nothing is committed here.
//
// A shipment goes in whole or not at all. Its work runs under a savepoint; when any of its
// rows fails, the savepoint is rolled back, the rows its earlier lines left (when its lines
// are not adjacent in the file) are deleted, the shipment counts as failed and every later
// line of it is passed over. Other failures propagate: the caller then rolls the whole
// transaction back.
class ShipmentWriting {
public:
    struct Options {
        bool clientPerShipment = false; // ForzaCreazioneCliOgniSpediz = "1"
        QDateTime startedAt;            // the time every snapshot of the file carries
        // Called before each line, outside the handling of that line's failures.
        std::function<void(qint64 row)> beforeLine;
    };

    ShipmentWriting(const WritingInput& input, Options options);
    ~ShipmentWriting();
    ShipmentWriting(const ShipmentWriting&) = delete;
    ShipmentWriting& operator=(const ShipmentWriting&) = delete;

    void run();

    const AcquisitionSummary& summary() const { return m_summary; }
    // File Number [01] of the last line read, as stored.
    const QString& lastFileNumber() const { return m_lastFileNumber; }

private:
    struct Shipment {
        qint64 id = 0;
        qint64 firstRun = 0; // the savepoint its first line was written under
        qint64 lastRow = 0;
        bool kept = true;      // false once rolled back
        bool counted = false;  // counted among the shipments created
        QString consignee;     // client code
        QString invoiceHolder; // client code, made for this shipment
        std::optional<qint64> contact;
        qint64 cartons = 0; // carton rows written
        qint64 lastProgressive = 0;
    };
    // A client this run made, and under which savepoint.
    struct MadeClient {
        qint64 run = 0;
        bool invoiceHolder = false;
    };

    // Registers the file's File Number in the writing transaction, or refuses the file.
    void claimFileNumber();
    void prepare();
    void writeLine(const AcquisitionLine& line);
    // The new shipment's index; its `kept` tells whether it went in.
    std::size_t createShipment(const AcquisitionLine& line);
    bool addCartons(Shipment& shipment, const AcquisitionLine& line);
    void insertContact(Shipment& shipment, const AcquisitionLine& line);
    QString consigneeClient(Shipment& shipment, const AcquisitionLine& line);
    void takeSnapshots();
    void addOrders();

    void beginRun(std::size_t shipment);
    void endRun();
    void fail(Shipment& shipment, const QString& what, const std::exception& error);
    void discard(Shipment& shipment);
    void dropClient(const QString& code, const Shipment& discarded);
    void memo(const QString& line);
    void showProgress(qint64 done, qint64 total);

    const AcquisitionRequest& m_request;
    const PreparedFile& m_file;
    const AnalysisFindings& m_findings;
    Options m_options;
    Interaction& m_ui;
    fb::Attachment& m_archive;
    fb::Transaction& m_transaction;
    int m_userNumber = 0;
    QString m_userName;
    QString m_contactTitle;
    std::optional<qint64> m_contactColour;
    std::string m_savepoint;

    std::unique_ptr<GeneratorSource> m_generators;
    std::unique_ptr<GeneratorSource> m_warehouseGenerators;
    std::unique_ptr<ConsigneeClients> m_clients;
    std::unique_ptr<TSnapshotCorveLaneComponent> m_snapshots;
    std::unique_ptr<fb::Statement> m_insertShipment;
    std::unique_ptr<fb::Statement> m_insertCarton;  // one carton
    std::unique_ptr<fb::Statement> m_insertCartons; // a line's identical cartons
    std::unique_ptr<fb::Statement> m_insertContact;
    std::unique_ptr<fb::Statement> m_setSavepoint;
    std::unique_ptr<fb::Statement> m_releaseSavepoint;
    std::unique_ptr<fb::Statement> m_rollbackToSavepoint;
    std::unique_ptr<fb::Statement> m_deleteCartons;
    std::unique_ptr<fb::Statement> m_deleteShipment;
    std::unique_ptr<fb::Statement> m_deleteContact;
    std::vector<std::string> m_masterParameters; // by position, empty for DETAIL fields
    std::vector<std::string> m_detailParameters; // by position, empty for MASTER fields

    std::vector<Shipment> m_shipments;                  // in order of creation
    std::unordered_map<qint64, std::size_t> m_byNumber; // Shipment No -> shipment
    std::map<QString, MadeClient> m_madeClients;
    qint64 m_run = 0;
    bool m_runOpen = false;
    static constexpr std::size_t kNoShipment = std::size_t(-1);
    std::size_t m_runShipment = kNoShipment; // the shipment the open savepoint is for
    qint64 m_pendingCartons = 0;             // cartons of the current line not written yet

    AcquisitionSummary m_summary;
    QString m_lastFileNumber;
    int m_shownPercent = -1;
};

} // namespace corvelane
