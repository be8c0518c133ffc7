#pragma once

#include <QString>
#include <QStringList>

namespace corvelane {

class Interaction;
class TDataModuleCorvelane;

// "Valorizz. provvisoria" of the import console's section "Qualificazione EXIT": fills the
// shipments' total weight (TOT_WEIGHT_SHIPM) and volume (TOT_VOL_SHIPM), where they are 0 or
// missing, with the sums of their cartons' gross weights and volumes.
//
// A shipment with a carton lacking the figure blocks the whole valuation, weight and volume
// alike, so that no file is left half valued; the shipments at fault are listed in the memo.
// Both updates run in one transaction of the main archive: either both are committed, or,
// after "Elaborazione interrotta", neither.
class ValorizzazioneProvvisoria {
public:
    struct Request {
        QString fileNumber;
    };

    struct Result {
        enum class Outcome {
            Done,          // "Elaborazione completata"
            Refused,       // no file number
            NothingNeeded, // every shipment has both totals
            Incomplete,    // cartons without the figures: listed, nothing written
            Declined,      // the user answered No
            Failed,        // "Elaborazione interrotta": rolled back
        };
        Outcome outcome = Outcome::Refused;
        bool weightNeeded = false;
        bool volumeNeeded = false;
        qint64 weightRows = 0; // shipments given their weight
        qint64 volumeRows = 0;
        QString message;
    };

    ValorizzazioneProvvisoria(TDataModuleCorvelane& dataModule, Interaction& ui);

    Result run(const Request& request);

    // The statements, for the check that every one prepares against the archive's layout.
    static QStringList statements();

private:
    TDataModuleCorvelane& m_dataModule;
    Interaction& m_ui;
};

} // namespace corvelane
