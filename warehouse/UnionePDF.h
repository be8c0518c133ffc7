#pragma once

#include "warehouse/PdfPairingConfiguration.h"
#include "warehouse/WarehouseOperation.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace corvelane {

class PdfMergeFacade;

// One shipment's files: its delivery note and packing list in the double-PDF folder, and the
// output in the packing-list folder, all named after its Extra Ref. Ord.
struct TUnPDF_InfoFile {
    QString shipmentNo; // PROG_NR
    QString reference;  // EXTRA_REF_ORD
    QString deliveryNote;
    QString packingList;
    QString output;
};

// "Unione doppi PDF": for each shipment of a file, the delivery-note PDF and the packing-list
// PDF an outside procedure left in the double-PDF folder are joined into one PDF in the
// packing-list folder by the merge tool of the configuration (PDFill or QPDF, local or by
// REST). When only one of the two is there the user may take it alone, copied in place of the
// merge. No database is written: each shipment's fate is one or two lines of the memo, and a
// shipment that fails leaves the others going.
class TUnionePDF : public WarehouseOperation {
public:
    struct Request {
        QString fileNumber;
        // As the quick transfer console read it when it opened; complete.
        PdfPairingConfiguration configuration;
        // Answers given beforehand (the command line's options): the overwrite questions and the
        // questions that take one file alone are then not asked.
        std::optional<bool> overwrite;
        std::optional<bool> acceptSingle;
    };

    struct Counters {
        qint64 merged = 0;
        qint64 copied = 0;    // one file taken alone
        qint64 discarded = 0; // refused, or both files missing
        qint64 failed = 0;
    };

    TUnionePDF(TDataModuleCorvelane& dataModule, Interaction& ui, Request request);
    ~TUnionePDF() override;

    bool Verifica() override;
    bool ChiediConferma() override;
    bool Esegui() override;

    const std::vector<TUnPDF_InfoFile>& workList() const { return m_slots; }
    const Counters& counters() const { return m_counters; }

    // The facade of the configuration's tool mode (0 local PDFill, 1 PDFill by REST, 2 local
    // QPDF, 3 QPDF by REST) with the mode's settings; none for any other mode.
    static std::unique_ptr<PdfMergeFacade> createFacade(const PdfPairingConfiguration& configuration);
    // A reference as part of a file name: the characters no file name may hold become "_", so
    // that no path leaves its folder.
    static QString fileNamePart(const QString& reference);

private:
    void process(const TUnPDF_InfoFile& slot);
    bool answer(const std::optional<bool>& given, const QString& question);
    void failure(const TUnPDF_InfoFile& slot, const QString& reason);

    Request m_request;
    std::vector<TUnPDF_InfoFile> m_slots;
    Counters m_counters;
};

} // namespace corvelane
