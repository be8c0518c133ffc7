#pragma once

#include <QString>

namespace corvelane {

class Interaction;
class TDataModuleCorvelane;
namespace fb {
class Attachment;
} // namespace fb

// What one acquisition of a shipment file is asked to do: the console's state when
// "Acquisisci" was pressed, or what the command line's flags gave. The acquisition reads it
// and never writes back: what the caller should show afterwards comes in the
// AcquisitionResult.
struct AcquisitionRequest {
    // Where it runs: the user's data module (its context holds the main archive and the
    // parameters), the console's dispenser archive, and the user on the other side.
    TDataModuleCorvelane* dataModule = nullptr;
    fb::Attachment* dispenser = nullptr;
    Interaction* ui = nullptr;

    QString file;                          // as the user picked it
    bool excel = false;                    // a workbook (.xls, .xlsx, .ods) rather than text
    bool skipFirstLine = false;            // "Salta prima riga"
    bool addressErrorsNonBlocking = false; // "Rendi non bloccanti errori Cap - Loc. - Prov. - Paese"
    bool generateContacts = false;         // GenContattImportCorveLane
    QString cashCollectionType;            // TipoIncassoCash
    QString codCollectionType;             // TipoIncassoCod
    int workType = 0;                      // TipoLavCorveLane
    // A file that the Import from Replica generated: the return mode chosen there (0
    // Standard, 1 Test1, 2 Test2, 3 Test3; 0 until one was chosen) and "Import corvelane con
    // consolidamento quantità su 31_ TOT_QTY_SHIPMENT".
    int replicaReturnMode = 0;
    bool consolidateQuantity = false;
};

} // namespace corvelane
