#pragma once

#include "replica/inbound/EntrataModel.h"
#include "warehouse/WarehouseOperation.h"

#include <QString>

#include <memory>
#include <optional>

namespace corvelane {

class GeneratorSource;

// Writes inbound documents from Replica into the warehouse: the document header DOCSOL in the
// document database (ArchivioSol), the entry document INDOC with one parcel DETTCOLL and one
// entry movement MOVCOL per carton in the host warehouse database (ArchivioLog), a supplier
// FORNITORI or consignee CLIENTIDES when the inbound type names one, and the staged rows of
// the main archive marked with the document's code.
//
//     TEntrataImporter importer(dataModule, ui);
//     importer.open();                 // the form's start-up steps; OperationError on a failure
//     importer.check(document);        // errors recorded in the document, a copy kept
//     if (!document.inError())
//         importer.importChecked();    // OperationError with the text to show
//
// A document is written in one transaction over the three databases, committed in two phases:
// either all of them hold it or none does. Generator values are drawn outside it, so a
// document rolled back leaves gaps in the counters.
class TEntrataImporter : public WarehouseOperation {
public:
    TEntrataImporter(TDataModuleCorvelane& dataModule, Interaction& ui);
    ~TEntrataImporter() override;

    // Connects the host warehouse database, reads the depositor, its CLIENTIDEP signs and the
    // default consignee, and connects the document database.
    void open();
    bool isOpen() const { return m_open; }

    int userNumber() const { return m_userNumber; }
    const QString& documentSign() const { return m_documentSign; }
    const QString& cartonSign() const { return m_cartonSign; }
    const QString& defaultConsignee() const { return m_defaultConsignee; }

    // The checks against the databases: the document number already present, a supplier coded
    // under another name, a carton barcode already entered, an unknown carton product. Every
    // failure is recorded in the document, none is raised; the checked document is kept.
    void check(TEntrata& document);
    // Writes the last checked document.
    void importChecked();

    // The frame's phases: check the kept document, import it.
    bool Verifica() override;
    bool ChiediConferma() override { return true; }
    bool Esegui() override;

private:
    void writeDocument(const TEntrata& document);

    int m_userNumber = 0;
    bool m_open = false;
    QString m_cartonSign;
    QString m_documentSign;
    QString m_defaultConsignee;
    std::optional<TEntrata> m_checked;
    std::unique_ptr<GeneratorSource> m_warehouseCounters;
    std::unique_ptr<GeneratorSource> m_documentCounters;
    // The checks' reading, prepared once: read committed, so each check sees what is committed.
    struct Checks;
    std::unique_ptr<Checks> m_checks;
};

} // namespace corvelane
