#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvelane {

// An inbound type of the Replica receipts: its code, the causal text the documents carry and
// who the goods come from (0 nobody to record, 1 a supplier, 2 a consignee).
struct TCausaleRec {
    QString code;
    QString causale;
    int senderKind = 0;

    // The fixed table, in its order.
    static const std::vector<TCausaleRec>& table();
    // The first row of the table with exactly this code; none for an unknown code.
    static const TCausaleRec* find(const QString& code);
};

// One staged receipt row read back from CORVELANEENTRATEREPLICA: what the preview and the
// import use of it.
struct TCorvelaneEntrateReplicaDBData {
    qint64 id = 0;
    QString rptInNr;
    std::optional<QDateTime> rptInDate, arrivalDate, ftDate;
    QString inboundType, senderNameCode, senderName, numOrdNr;
    std::optional<QDateTime> numOrdDate;
    QString courierName, ref1Transport, ref2Transport;
    QString docTransportRef, docTransportRef2, docTransportRef3;
    qint64 crtsDocs = 0, crtsArrived = 0;
    QString bcZelko, itemCode, bcCustomer;
};

// A document header of the preview. Dates absent from the staging row are invalid (empty).
struct TEntrataMaster {
    int progressivo = 0;
    QString rptInNr;
    QDateTime rptInDate, arrivalDate, ftDate;
    QString inboundType, senderNameCode, senderName, numOrdNr;
    QDateTime numOrdDate;
    QString courierName, ref1Transport, ref2Transport;
    QString docTransportRef, docTransportRef2, docTransportRef3;
    qint64 crtsDocs = 0, crtsArrived = 0;
    int S = 0; // 1 in error, 0 acquirable
    QString errore;

    // The header a staging row carries.
    static TEntrataMaster fromRow(const TCorvelaneEntrateReplicaDBData& row);
    // Whether two headers differ in anything a document's cartons must share.
    bool sameHeader(const TEntrataMaster& other) const;
    // Puts the header in error; the first message stays.
    void fail(const QString& text);
};

// A carton of a document.
struct TEntrataDetail {
    int progressivo = 0;
    qint64 id = 0; // the staging row
    QString bcZelko, itemCode, bcCustomer;
    int S = 0;
    QString errore;

    void fail(const QString& text) {
        S = 1;
        errore = text;
    }
};

using TEntrataDetailList = std::vector<TEntrataDetail>;

// A document: its header and its cartons.
struct TEntrata {
    TEntrataMaster master;
    TEntrataDetailList details;

    bool inError() const { return master.S != 0; }
    // The inbound type's row; none for an unknown type.
    const TCausaleRec* causale() const { return TCausaleRec::find(master.inboundType); }
    int senderKind() const;
    // Any carton error also puts the header in error, which keeps its own message.
    void failCarton(TEntrataDetail& carton, const QString& text);
    // "> Rpt nr. {RptInNr} del {dd/mm/yyyy}:", the header's error, each distinct carton error
    // and an empty line: what the summary memo shows of a document in error.
    QStringList errorLines() const;
};

using TEntrataList = std::vector<TEntrata>;

// "dd/mm/yyyy", empty for an empty date.
QString entrataDay(const QDateTime& date);

// The checks of a document that need no database, in their order; the header's first failure
// and each carton's are recorded. Values that the preview would have to shorten are refused
// with the wording of the product code's check, so that nothing is written shortened.
void checkEntrata(TEntrata& document);

// The preview: the open staging rows (ordered by RPTINDATE, RPTINNR, ID) grouped into
// documents, each checked, then passed to `databaseCheck` when it is still acquirable.
struct EntratePreview {
    TEntrataList documents;
    QStringList memo;      // the blocks of the documents in error
    QStringList selection; // progressive numbers of the acquirable documents, when preselecting
};
using EntrataDatabaseCheck = std::function<void(TEntrata&)>;
EntratePreview buildEntratePreview(const std::vector<TCorvelaneEntrateReplicaDBData>& rows, bool preselect,
                                   const EntrataDatabaseCheck& databaseCheck);

// The checks across the selected documents: the first clash as the warning's second line, or
// nothing when the documents may be acquired together.
std::optional<QString> crossDocumentClash(const std::vector<const TEntrata*>& selected);

} // namespace corvelane
