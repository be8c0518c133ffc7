#pragma once

#include "warehouse/WarehouseOperation.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace corvelane {

// Parcel entry ("Crea doc. in. + In. colli"): the cartons of a shipment file enter the
// warehouse in one pass. Each inbound document is a copy of a sample document in the host
// document database (DOCSOL) with its inbound document in the warehouse database (INDOC);
// every carton becomes a parcel (DETTCOLL) on the entry pallet with an "IN" movement (MOVCOL),
// the movements of one document sharing one sequence number; the pallet is marked entered and
// the file's shipments are flagged (TRASFERITODOC_ENT). The three databases are committed
// together: a failure leaves all of them as they were (generator values aside).
//
// With automatic dates there is one document per entry date of the cartons (INFO2D, read as
// the shipment file reads its dates), in date order, each carton in the document of its date;
// otherwise there is one document with the given date.
class TIngressoColli : public WarehouseOperation {
public:
    struct Request {
        QString fileNumber;
        QString sampleDocument; // "Codice doc. Campione": must be an integer
        QString palletLabel;    // "Pallet per ingresso" (SEGNAPALLET)
        QString documentNumber; // up to 30 characters; ignored with automatic numbering
        bool automaticNumber = false;
        QString documentDate; // dd/MM/yyyy; ignored with automatic dates
        bool automaticDates = false;
        QString arrivalDate;    // may be empty
        QString truckReference; // manual truck reference, up to 20 characters, may be empty
    };

    static constexpr int kDocumentNumberLength = 30;
    static constexpr int kTruckReferenceLength = 20;

    struct Carton {
        QString serial;        // CODICEABARRE
        QString clientBarcode; // CODICEABARREDEP
        QString product;       // PRODCOLLO (CODICE10_ORSETA)
    };
    struct Document {
        QDate date;
        std::vector<Carton> cartons;
    };

    TIngressoColli(TDataModuleCorvelane& dataModule, Interaction& ui, Request request);

    bool Verifica() override;
    bool ChiediConferma() override;
    bool Esegui() override;

    // Found by Verifica.
    const std::vector<Document>& documents() const { return m_documents; }
    qint64 total() const { return m_total; }
    // The file's truck reference is missing or not uniform: the console raises its red label.
    bool truckWarning() const { return m_truckWarning; }
    static constexpr const char* kTruckWarning =
        "REFTRUCK MANCANTE O CON VALORI NON UNIFORMI si invita ad inserire "
        "un valore su REF TRUCK MAN";
    // 1 (BARCODE_CLIENT) when SorgenteBarcode is "1", else 0 (CODICE10_ORSETA).
    int serialSource() const { return m_serialSource; }

private:
    void checkInputs();
    void checkSampleDocument();
    void checkDuplicateDocument();
    void checkFileNotLinked();
    void checkPallet();
    void readDocumentSign();
    void checkDuplicateSerials();
    void collectDocuments();
    bool collectCartons();
    void readTruckReference();
    void enterDocument(const Document& document, qint64& done);
    void markPalletEntered(qint64 parcel, const QDate& date);
    QString serialColumn() const;

    Request m_request;
    int m_serialSource = 0;
    qint64 m_sampleCode = 0;
    QDate m_documentDate;
    std::optional<QDate> m_arrivalDate;
    qint64 m_palletCode = 0;
    QString m_documentSign;
    std::optional<QString> m_uniformTruck;
    bool m_truckWarning = false;
    std::vector<Document> m_documents;
    qint64 m_total = 0;
    std::optional<QString> m_defaultConsignee;
    bool m_consigneeRead = false;
};

} // namespace corvelane
