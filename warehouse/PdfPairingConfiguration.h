#pragma once

#include <QString>

namespace corvelane {

class Interaction;
class TTabXForm;

// How the quick transfer console pairs delivery-note and packing-list PDFs, read once when it
// opens from the host warehouse database's own settings. "Unione doppi PDF" is offered only
// when the configuration is complete; the first missing piece is the one warning shown.
struct PdfPairingConfiguration {
    bool complete = false;
    QString warning; // the first missing piece, when the pairing is enabled but incomplete

    QString doubleFolder;        // FilePDFPkListEsterniDoppi
    QString packingListFolder;   // FilePDFPkListEsterni
    int toolMode = 0;            // ModoPDFILL: 0 PDFill, 1 PDFill REST, 2 QPDF, 3 QPDF REST
    QString pdfillProgram;       // ProgrammaPDFILL
    QString pdfillServer;        // RestServerPDFILL
    QString pdfillServerProgram; // ProgrammaPDFILLSuServerRest
    QString qpdfProgram;         // ProgrammaQPDF
    QString qpdfServer;          // RestServerQPDF
    int operatorNumber = 0;      // OpRifFunzEst
    QString company;             // DITTA of that operator in the host installation's user database
    QString documentPrefix = QStringLiteral("01");       // PrefissoDDTUnionePDF
    QString packingListPrefix = QStringLiteral("PL_01"); // PrefissoPKLUnionePDF

    // Reads the configuration; nothing is shown (the console shows `warning`).
    static PdfPairingConfiguration read(TTabXForm& context);
};

} // namespace corvelane
