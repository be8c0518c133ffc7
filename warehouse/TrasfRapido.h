#pragma once

#include "warehouse/OperationRunner.h"
#include "warehouse/PackingListLauncher.h"
#include "warehouse/PdfPairingConfiguration.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

namespace corvelane {

class Interaction;
class TDataModuleCorvelane;
class TTabXForm;
class WarehouseOperation;

// The console's own parameters, kept as global keys from one opening to the next.
struct QuickTransferKeys {
    QString codiceDocCampione;      // CodiceDocCampione
    QString palletIngresso;         // PalletIngresso
    QString ubicazionePallet;       // UbicazionePallet
    int riferimentoDoc = 0;         // DDTDepSuNumDoc: "Modo acquisizione riferimento Doc"
    bool numDocAutomatico = false;  // AssNumDocDaSegnaDoc
    bool dataDocAutomatica = false; // DataDocInAuto
    bool dataOrdAutomatica = false; // DataOrdAuto
    int modoGenCartone = 0;         // ModoGenCartone
    int assDataSped = 0;            // AssDataSped
    bool generaUscita = false;      // GeneraUscita

    bool operator==(const QuickTransferKeys&) const = default;
};

// What the console shows when it opens.
struct QuickTransferOpening {
    QuickTransferKeys keys;
    QDate dataDoc; // today, or none with the automatic document date
    QDate dataOrd; // today, or none with the automatic order date
    // Replica work: "Genera uscita colli" is checked and cannot be switched off.
    bool uscitaForzata = false;
    bool showQualificaExit = false;      // ConfigQualificaExit
    bool showArrivoMerceMan = false;     // ConfigArrMerceMan
    bool showPackingListMassivo = false; // ConfigPackListMass
    bool showUnionePdf = false;          // ConfigPackListMass and a complete PDF pairing
    PdfPairingConfiguration pdf;
    // The shipment-name column the file-number picker lists.
    QString pickerColumn;
};

// The quick transfer console without its screen ("Trasferimento rapido"): its opening and
// closing, the "?" texts, the warehouse steps run the way every button runs them, and
// "Packing list massivo".
class QuickTransferConsole {
public:
    QuickTransferConsole(TDataModuleCorvelane& dataModule, Interaction& ui);

    TTabXForm& context() const;
    Interaction& interaction() const { return m_ui; }

    // Reads the keys, the visibility flags and the PDF pairing configuration; the first
    // missing piece of an enabled pairing is shown as a warning.
    QuickTransferOpening open();
    // Stores the ten keys, all of them or none; false (reported) when the store failed.
    bool close(const QuickTransferKeys& keys);

    // The radio items of the console.
    static constexpr int kRiferimentoDoc = 4, kModoGenCartone = 2, kAssDataSped = 3;

    // The "?" buttons.
    void helpDataDocAutomatica();
    void helpDataOrdAutomatica();
    void helpModoGenCartone();

    // One warehouse step, steps 1 to 5 of every button.
    OperationResult run(std::unique_ptr<WarehouseOperation> operation,
                        const OperationRunner::Prelude& prelude = {},
                        const OperationRunner::AfterChecks& afterChecks = {});

    // "Packing list massivo".
    PackingListLauncher::Result packingListMassivo(const std::function<void(bool)>& setConsoleEnabled = {});

private:
    TDataModuleCorvelane& m_dataModule;
    Interaction& m_ui;
};

} // namespace corvelane
