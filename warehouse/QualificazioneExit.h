#pragma once

#include "platform/Decimal.h"
#include "warehouse/OperationRunner.h"
#include "warehouse/WarehouseOperation.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace corvelane {

// How a shipment leaves the warehouse, written into its SHIPM_TYPE.
enum class ExitClass { Plt, Sa, PltSa, Brt };

// What the classification of a shipment looks at.
struct ExitShipment {
    qint64 id = 0;
    std::optional<qint64> quantity; // TOT_QTY_SHIPMENT
    std::optional<Decimal> cod;     // COD
    std::optional<qint64> telCall;  // TEL_CALL
    bool deliveryDate = false;      // DELIVERY_TO_CUSTOMER not null
    QString deliveryNote;           // DELIVERY_NOTE
    std::optional<qint64> delivAppoint;
};

// "Qualificazione Exit": classifies every live shipment of a file by how it will leave the
// warehouse and writes the class into SHIPM_TYPE: "PLT" when its quantity reaches the
// depositor's pallet threshold (SOGLIAPALLET, none when 0), "SA" when it carries extra services
// (cash on delivery, phone call, delivery date, notes, appointment), "PLT-SA" for both, "BRT"
// for neither. Every shipment is classified again, values set by hand included.
//
// The updates run in a transaction of the step's own on the main archive. A failing update is
// logged and the others go on; what was written is committed, and the run then ends with an
// error that gives the number of failures.
//
// The import console's section "Qualificazione EXIT" runs the same classification in its own
// order: the question first (on the shipments not deleted, cancelled ones included), then the
// depositor and the threshold; see runSection().
class TQualificazioneExit : public WarehouseOperation {
public:
    enum class Variant { QuickTransfer, ImportConsole };
    struct Request {
        QString fileNumber;
        Variant variant = Variant::QuickTransfer;
    };

    // What a run found and wrote.
    struct Counters {
        qint64 total = 0;   // shipments found
        qint64 updated = 0; // shipments whose SHIPM_TYPE was written
        qint64 failed = 0;
        std::array<qint64, 4> perClass{}; // of the updated, by ExitClass
        qint64 of(ExitClass c) const { return perClass[static_cast<std::size_t>(c)]; }
    };

    TQualificazioneExit(TDataModuleCorvelane& dataModule, Interaction& ui, Request request);
    ~TQualificazioneExit() override;

    bool Verifica() override;
    bool ChiediConferma() override;
    bool Esegui() override;

    const Counters& counters() const { return m_counters; }
    bool alreadyQualified() const { return m_alreadyQualified; }
    qint64 threshold() const { return m_threshold; }

    static ExitClass classify(const ExitShipment& shipment, qint64 threshold);
    static QString text(ExitClass exitClass);

    // The statements, for the check that every one prepares against the archive's layout.
    static QString shipmentsSql(Variant variant);
    static QString qualifiedCountSql(Variant variant);
    static QString thresholdSql();
    static QString updateSql();

    // How the section's "Qualifica" ended, with what it wrote.
    struct SectionResult {
        OperationResult::Outcome outcome = OperationResult::Outcome::Aborted;
        QString message;
        Counters counters;
    };
    // "Qualifica" of the import console's section: the file number checked, the question, then
    // the classification with the console's bar and memo; "Elaborazione completata" at the end.
    // Refusals after the question are shown as errors.
    static SectionResult runSection(TDataModuleCorvelane& dataModule, Interaction& ui,
                                    const QString& fileNumber);

private:
    void readShipments();
    void readThreshold();

    Request m_request;
    std::vector<ExitShipment> m_shipments;
    qint64 m_qualifiedCount = 0;
    bool m_alreadyQualified = false;
    qint64 m_threshold = 0;
    Counters m_counters;
    bool m_writeStarted = false; // Esegui reached its transaction
};

} // namespace corvelane
