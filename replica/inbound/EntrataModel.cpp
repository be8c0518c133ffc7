/*
 * Groups Replica inbound rows into documents by RptInNr and RptInDate, checks each document and
 * builds the preview that the user selects from. buildEntratePreview() walks the rows in their
 * given order and starts a new document whenever that pair changes. It closes each document by
 * numbering it, running checkEntrata() and then the optional database check, and adding either its
 * error lines to the memo or its number to the selection. A failure on the header or on any carton
 * sets master.S to 1. crossDocumentClash() then checks the chosen documents against each other for
 * shared barcodes and for supplier codes with differing names.
 */
#include "replica/inbound/EntrataModel.h"

#include <QHash>
#include <QSet>

namespace corvelane {

namespace {

// The widths of the preview's fields that the import writes in full.
constexpr int kRptInNrWidth = 6;
constexpr int kSenderNameCodeWidth = 12;
constexpr int kSenderNameWidth = 50;
constexpr int kNumOrdNrWidth = 12;
constexpr int kItemCodeWidth = 30;
constexpr int kBcZelkoWidth = 18;
constexpr int kBcCustomerWidth = 20;

// A missing date becomes an invalid QDateTime, which entrataDay() prints as empty text and
// checkEntrata() treats as an unset RptInDate.
QDateTime orEmpty(const std::optional<QDateTime>& date) {
    return date.value_or(QDateTime());
}

// "{field} "{value}" superiore a {width} caratteri" when the value is too long.
std::optional<QString> tooLong(const char* field, const QString& value, int width) {
    // The length is counted in QString UTF-16 units: "ABCDEFG" checked against width 6 gives
    // RptInNr "ABCDEFG" superiore a 6 caratteri.
    if (value.size() <= width)
        return std::nullopt;
    return QStringLiteral("%1 \"%2\" superiore a %3 caratteri")
        .arg(QLatin1String(field), value, QString::number(width));
}

} // namespace

const std::vector<TCausaleRec>& TCausaleRec::table() {
    // The second "F" row is never reached by a lookup: the first row with a code wins.
    static const std::vector<TCausaleRec> rows = {
        {QStringLiteral("F"), QStringLiteral("Fornitura F"), 1},
        {QStringLiteral("D"), QStringLiteral("Ordine annullato D"), 2},
        {QStringLiteral("C"), QStringLiteral("Rientro merce da Cliente C"), 2},
        {QStringLiteral("G"), QStringLiteral("Arrivo da giacenza G"), 2},
        {QStringLiteral("R"), QStringLiteral("Ricondizionamento merce R"), 1},
        {QStringLiteral("TM"), QStringLiteral("Trasferimento fra magazzini TM"), 0},
        {QStringLiteral("N"), QStringLiteral("Merce non identificata N"), 1},
        {QStringLiteral("TM_P"), QStringLiteral("Trasferimento fra mag. prot. TM_P"), 0},
        {QStringLiteral("F"), QStringLiteral("Riconsegna merce da fornitore F"), 1},
    };
    return rows;
}

// Searches in table order and returns a pointer into the static table, which stays valid for the
// life of the program; an unknown code gives nullptr.
const TCausaleRec* TCausaleRec::find(const QString& code) {
    for (const TCausaleRec& row : table())
        if (row.code == code)
            return &row;
    return nullptr;
}

TEntrataMaster TEntrataMaster::fromRow(const TCorvelaneEntrateReplicaDBData& row) {
    TEntrataMaster m;
    m.rptInNr = row.rptInNr;
    m.rptInDate = orEmpty(row.rptInDate);
    m.arrivalDate = orEmpty(row.arrivalDate);
    m.ftDate = orEmpty(row.ftDate);
    m.inboundType = row.inboundType;
    m.senderNameCode = row.senderNameCode;
    m.senderName = row.senderName;
    m.numOrdNr = row.numOrdNr;
    m.numOrdDate = orEmpty(row.numOrdDate);
    m.courierName = row.courierName;
    m.ref1Transport = row.ref1Transport;
    m.ref2Transport = row.ref2Transport;
    m.docTransportRef = row.docTransportRef;
    m.docTransportRef2 = row.docTransportRef2;
    m.docTransportRef3 = row.docTransportRef3;
    m.crtsDocs = row.crtsDocs;
    m.crtsArrived = row.crtsArrived;
    return m;
}

bool TEntrataMaster::sameHeader(const TEntrataMaster& o) const {
    return rptInNr == o.rptInNr && rptInDate == o.rptInDate && arrivalDate == o.arrivalDate &&
           ftDate == o.ftDate && inboundType == o.inboundType && senderNameCode == o.senderNameCode &&
           senderName == o.senderName && numOrdNr == o.numOrdNr && numOrdDate == o.numOrdDate &&
           courierName == o.courierName && ref1Transport == o.ref1Transport &&
           ref2Transport == o.ref2Transport && docTransportRef == o.docTransportRef &&
           docTransportRef2 == o.docTransportRef2 && docTransportRef3 == o.docTransportRef3 &&
           crtsDocs == o.crtsDocs && crtsArrived == o.crtsArrived;
}

// The first message is kept: once S is 1 and a message exists, later calls leave it alone; text is
// written only when S is 0 or no message is set yet.
void TEntrataMaster::fail(const QString& text) {
    if (S == 0 || errore.isEmpty())
        errore = text;
    S = 1;
}

int TEntrata::senderKind() const {
    const TCausaleRec* row = causale();
    return row ? row->senderKind : 0;
}

// A carton's failure fails its document through master.S while leaving the master's own message
// unset.
void TEntrata::failCarton(TEntrataDetail& carton, const QString& text) {
    carton.fail(text);
    master.S = 1;
}

QString entrataDay(const QDateTime& date) {
    return date.isValid() ? date.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The result is a heading line, the master's message if there is one, each distinct carton message
// once in first-seen order, and an empty line that separates documents in the memo.
QStringList TEntrata::errorLines() const {
    QStringList lines{
        QStringLiteral("> Rpt nr. %1 del %2:").arg(master.rptInNr, entrataDay(master.rptInDate))};
    if (!master.errore.isEmpty())
        lines << master.errore;
    QSet<QString> seen;
    for (const TEntrataDetail& d : details)
        if (!d.errore.isEmpty() && !seen.contains(d.errore)) {
            seen.insert(d.errore);
            lines << d.errore;
        }
    lines << QString();
    return lines;
}

// The header checks stop at the first failure in the order written, so a header gets at most one
// message. For InboundType "C" the kind is 2, so SenderName must be present and at most 50 long
// while SenderNameCode is not checked. Each carton then gets at most one message from the field
// checks before the duplicate pass, which can fail cartons that have already failed.
void checkEntrata(TEntrata& document) {
    TEntrataMaster& m = document.master;
    const TCausaleRec* causale = document.causale();
    const QString type = m.inboundType;
    const int kind = causale ? causale->senderKind : 0;
    std::optional<QString> header;
    if (m.rptInNr.isEmpty())
        header = QStringLiteral("RptInNr non valorizzato");
    else if (!m.rptInDate.isValid())
        header = QStringLiteral("RptInDate non valorizzato");
    else if (type.isEmpty())
        header = QStringLiteral("InboundType non valorizzato");
    else if (!causale)
        header = QStringLiteral("InboundType \"%1\" non riconosciuto").arg(type);
    else if (kind == 1 && m.senderNameCode.isEmpty())
        header = QStringLiteral("SenderNameCode non valorizzato (InboundType \"%1\")").arg(type);
    else if ((kind == 1 || kind == 2) && m.senderName.isEmpty())
        header = QStringLiteral("SenderName non valorizzato (InboundType \"%1\")").arg(type);
    else if (auto number = tooLong("RptInNr", m.rptInNr, kRptInNrWidth))
        header = number;
    // The sender's code is written only for a supplier, its name for a supplier or consignee.
    else if (auto code =
                 kind == 1 ? tooLong("SenderNameCode", m.senderNameCode, kSenderNameCodeWidth) : std::nullopt)
        header = code;
    else if (auto name = kind != 0 ? tooLong("SenderName", m.senderName, kSenderNameWidth) : std::nullopt)
        header = name;
    else if (auto order = tooLong("NumOrdNr", m.numOrdNr, kNumOrdNrWidth))
        header = order;
    if (header)
        m.fail(*header);

    for (TEntrataDetail& d : document.details) {
        if (d.bcZelko.isEmpty())
            document.failCarton(d, QStringLiteral("BcZelko non valorizzato"));
        else if (d.itemCode.isEmpty())
            document.failCarton(d, QStringLiteral("ItemCode non valorizzato"));
        else if (auto item = tooLong("ItemCode", d.itemCode, kItemCodeWidth))
            document.failCarton(d, *item);
        else if (auto barcode = tooLong("BcZelko", d.bcZelko, kBcZelkoWidth))
            document.failCarton(d, *barcode);
        else if (auto customer = tooLong("BcCustomer", d.bcCustomer, kBcCustomerWidth))
            document.failCarton(d, *customer);
    }
    // A barcode given to two cartons marks both; a missing one already has its message.
    QHash<QString, int> seen;
    // For example, if cartons 0 and 3 share barcode X, then at 3 the map gives 0 and both fail. A
    // further carton 5 with X fails 0 and 5, because the map keeps only the first index.
    for (int i = 0; i < int(document.details.size()); ++i) {
        TEntrataDetail& d = document.details[std::size_t(i)];
        if (d.bcZelko.isEmpty())
            continue;
        const auto it = seen.constFind(d.bcZelko);
        if (it == seen.constEnd()) {
            seen.insert(d.bcZelko, i);
            continue;
        }
        const QString text = QStringLiteral("BcZelko %1 ricorrente più di 1 volta").arg(d.bcZelko);
        document.failCarton(document.details[std::size_t(*it)], text);
        document.failCarton(d, text);
    }
}

// The rows must arrive with each document's rows adjacent: a pair of RptInNr and RptInDate that
// reappears after a different pair starts a second document.
EntratePreview buildEntratePreview(const std::vector<TCorvelaneEntrateReplicaDBData>& rows, bool preselect,
                                   const EntrataDatabaseCheck& databaseCheck) {
    EntratePreview preview;
    std::optional<TEntrata> current;
    const auto close = [&] {
        if (!current)
            return;
        TEntrata& doc = *current;
        // Numbering is 1-based and counts every document, failed ones included, so selection
        // entries match positions in preview.documents.
        const int progressivo = int(preview.documents.size()) + 1;
        doc.master.progressivo = progressivo;
        for (TEntrataDetail& d : doc.details)
            d.progressivo = progressivo;
        // A document that has already failed because of a header variation skips both checks, so
        // its memo shows only that message.
        if (!doc.inError()) {
            checkEntrata(doc);
            if (!doc.inError() && databaseCheck)
                databaseCheck(doc);
        }
        if (doc.inError())
            preview.memo << doc.errorLines();
        else if (preselect)
            preview.selection << QString::number(progressivo);
        preview.documents.push_back(std::move(doc));
        current.reset();
    };
    for (const TCorvelaneEntrateReplicaDBData& row : rows) {
        const TEntrataMaster header = TEntrataMaster::fromRow(row);
        if (current &&
            (current->master.rptInNr != header.rptInNr || current->master.rptInDate != header.rptInDate))
            close();
        if (!current)
            current = TEntrata{header, {}};
        else if (!current->inError() && !current->master.sameHeader(header))
            current->master.fail(
                QStringLiteral("Dettaglio colli con variazioni di testata a parità di RptIn"));
        TEntrataDetail carton;
        carton.id = row.id;
        carton.bcZelko = row.bcZelko;
        carton.itemCode = row.itemCode;
        carton.bcCustomer = row.bcCustomer;
        current->details.push_back(carton);
    }
    close();
    return preview;
}

// Returns the first clash found. Barcodes are checked before suppliers, and only between different
// documents, since repeats within one document are left to checkEntrata(). Lines in the message
// are separated by a lone CR.
std::optional<QString> crossDocumentClash(const std::vector<const TEntrata*>& selected) {
    const auto line = [](const TEntrata& d) {
        return QStringLiteral("- Nr %1 del %2").arg(d.master.rptInNr, entrataDay(d.master.rptInDate));
    };
    QHash<QString, const TEntrata*> barcodes;
    for (const TEntrata* doc : selected)
        for (const TEntrataDetail& d : doc->details) {
            const auto it = barcodes.constFind(d.bcZelko);
            if (it == barcodes.constEnd())
                barcodes.insert(d.bcZelko, doc);
            else if (*it != doc)
                return QStringLiteral("Il BcZelko %1 compare in almeno 2 documenti di entrata:\r%2\r%3")
                    .arg(d.bcZelko, line(**it), line(*doc));
        }
    QHash<QString, const TEntrata*> suppliers;
    for (const TEntrata* doc : selected) {
        // Only documents whose causal has sender kind 1 take part in the supplier check.
        if (doc->senderKind() != 1)
            continue;
        const auto it = suppliers.constFind(doc->master.senderNameCode);
        if (it == suppliers.constEnd())
            suppliers.insert(doc->master.senderNameCode, doc);
        else if ((*it)->master.senderName != doc->master.senderName)
            return QStringLiteral(
                       "Il fornitore SenderNameCode %1 compare in almeno 2 documenti di entrata con "
                       "SenderName differenti:\r%2: \"%3\"\r%4: \"%5\"")
                .arg(doc->master.senderNameCode, line(**it), (*it)->master.senderName, line(*doc),
                     doc->master.senderName);
    }
    return std::nullopt;
}

} // namespace corvelane
