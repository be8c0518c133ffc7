#pragma once

#include <QString>

namespace corvelane {

class Interaction;
class TDataModuleCorvelane;

// "Riversa da STO_COLLI_VIRT a CORVELANE": turns the depot entries and exits recorded by the
// import, and not yet processed, into shipment records of the main archive.
//
//   - Entries, by recording reference (one recorded file, one shipment): a CORVELANE master
//     (IDCORVELANECOUNTER, File Number from SINCDEP_CORVELANE_NAME_COUNTER, PROG_NR 0, the
//     recording date as its date) whose cartons are numbered from 1, each with the serial as
//     BARCODE_CLIENT, the product code, the lot days (INFO1D) and the entry date "dd/MM/yyyy"
//     (INFO2D).
//   - Exits, by (entry reference, exit reference, exit date): a master copied from the one
//     holding the first carton (CORVELANE_NAME and date), with a shipment number from
//     SINCDEP_PROG_NR_COUNTER, customer 'PALVO' and the exit date "dd/MM/yyyy" (INFO4M); the
//     cartons move under it with that number as their order reference.
// Each processed depot row is flagged. The whole run is one transaction: the first failure
// is shown and nothing of the run stays (generator values drawn are not given back).
// Product codes longer than the carton code's 15 characters refuse the run before it starts.
struct DepotTransferRequest {};

struct DepotTransferResult {
    enum class Outcome {
        Transferred, // at least one entry or exit: "Elaborazione terminata"
        NothingNew,  // "Nessuna nuova informazione deposito da acquisire"
        Refused,     // a product code too long for CODICE10_ORSETA
        Failed,      // an error rolled the run back
    };
    Outcome outcome = Outcome::Failed;
    qint64 entries = 0;
    qint64 exits = 0;
    qint64 entryMasters = 0;
    qint64 exitMasters = 0;
    // The text of the message box that ended the run.
    QString message;
};

class DepotTransfer {
public:
    DepotTransfer(TDataModuleCorvelane& dataModule, Interaction& ui);

    DepotTransferResult run(const DepotTransferRequest& request = {});

    // The longest product code CODICE10_ORSETA takes.
    static constexpr int kMaxProductCode = 15;

private:
    TDataModuleCorvelane& m_dataModule;
    Interaction& m_ui;
};

} // namespace corvelane
