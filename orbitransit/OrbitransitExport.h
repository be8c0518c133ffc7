#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace corvelane {

class Interaction;
class TDataModuleCorvelane;

// What the export is asked to do: the shipment file's full path (the screen has already
// given it the ".csv" extension).
struct OrbitransitExportRequest {
    QString shipmentFile;
    // The progress panel's label ("Esportazione file OrbiTransit", "Esportazione file
    // Picking"); empty text when the panel is hidden.
    std::function<void(const QString&)> stage;
};

struct OrbitransitExportResult {
    enum class Outcome {
        Exported, // files in place, contacts and statuses committed
        NoFile,   // no file was given
        Nothing,  // no shipment waiting
        Declined, // the user answered No
        Failed,   // ended early: nothing committed, no file left behind
    };
    Outcome outcome = Outcome::Failed;
    int shipments = 0;
    int cartons = 0;
    QString shipmentFile;
    QString pickingFile;
    QString message; // the text of the last message shown

    bool exported() const { return outcome == Outcome::Exported; }
};

// The export to the Orbitransit service: the shipments waiting for export (STATUSSPEDIZIONE
// 'IN ESPORTA') become a shipment file and a picking file in the same folder, one CRM contact
// each, and the status 'ESPORTATA', all in one transaction of the main archive. The files are
// written under temporary names and put in place right after the commit: an export that ends
// early leaves neither its files nor any change, and an earlier file of the same name stays.
class OrbitransitExport {
public:
    OrbitransitExport(TDataModuleCorvelane& dataModule, Interaction& ui)
        : m_dataModule(dataModule), m_ui(ui) {}

    OrbitransitExportResult run(const OrbitransitExportRequest& request);

    // "Pick yyyy.mm.dd hh.nn {shipment file name}", beside the shipment file.
    static QString pickingFileFor(const QString& shipmentFile, const QDateTime& at);

private:
    TDataModuleCorvelane& m_dataModule;
    Interaction& m_ui;
};

} // namespace corvelane
