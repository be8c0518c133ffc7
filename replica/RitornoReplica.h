#pragma once

#include "frame/Clock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace corvelane {

namespace fb {
class Attachment;
class Statement;
class Transaction;
} // namespace fb

// One master column that the return changed: its name and both values in the text form of
// values.
struct TVariazione {
    QString column;
    QString oldValue;
    QString newValue;
};

// The changes of one shipment, in column order.
class TVariazioneList {
public:
    void add(TVariazione change) { m_items.push_back(std::move(change)); }
    void clear() { m_items.clear(); }
    bool isEmpty() const { return m_items.empty(); }
    const std::vector<TVariazione>& items() const { return m_items; }
    // The NOTE of the activity: one line `{column} DA "{old}" A "{new}"` per change, an empty
    // line when there was any, then "Sostituzione integrale dettaglio"; every line ends with
    // CR LF.
    QString notes() const;

private:
    std::vector<TVariazione> m_items;
};

// Carries every ready Replica history header ('PRONTO_PER_CRM') back into its shipment: the
// master's changed values, the cartons replaced in full, an extra case with its activity
// listing the changes, the pallets rebuilt, the history header marked 'PASSATO_A_CRM' and a
// "DA_REPL" snapshot, all at the run's one timestamp.
//
// The main archive and the dispenser archive are written in one two-phase transaction: either
// every header of the run goes through in both, or nothing of the run remains in either.
// Headers are taken in the order they were acquired, so the newer of two returns of one
// shipment is the one that stays. A header reaches its shipment by the shipment's ID, which
// the acquisition stored; Shipment Nos repeat across files.
//
//     TRitornoReplicaComponent component(mainArchive, dispenser, settings, clock);
//     const int shipments = component.run(); // raises with the message for the user
class TRitornoReplicaComponent {
public:
    struct Settings {
        QString company;          // LINEA of the pallets
        QString depositor;        // DepositanteDepotrix
        QString cartonMarkPrefix; // the depositor's SIGLASEGNACARTONE
        int barcodeSource = 0;    // SorgenteBarcode
        int userNumber = 0;
        QString userName;
    };

    TRitornoReplicaComponent(fb::Attachment& mainArchive, fb::Attachment& dispenser, Settings settings,
                             const Clock& clock = Clock::system());
    ~TRitornoReplicaComponent();
    TRitornoReplicaComponent(const TRitornoReplicaComponent&) = delete;
    TRitornoReplicaComponent& operator=(const TRitornoReplicaComponent&) = delete;

    // The number of headers found ready (0: nothing was written). The first failure rolls
    // the whole run back in both archives and raises "Pratica Shipment No [03] {n}:", a line
    // break and the failure's own text.
    int run();

    // The statuses the return reads and writes.
    static constexpr const char* kReady = "PRONTO_PER_CRM";
    static constexpr const char* kPassed = "PASSATO_A_CRM";
    static constexpr const char* kReturned = "RITORNATA DA REPLICA";

private:
    struct Header {
        qint64 id = 0;         // ID_ACQUISIZIONE
        qint64 shipmentId = 0; // ID
        QString progNr;
    };
    class Run;

    fb::Attachment& m_main;
    fb::Attachment& m_dispenser;
    Settings m_settings;
    const Clock& m_clock;
};

} // namespace corvelane
