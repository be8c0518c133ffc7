/*
 * For each shipment of a file, joins the delivery-note PDF and the packing-list PDF found by
 * reference in the double-PDF folder into one output PDF, or copies the one file that is there.
 * Verifica reads the file's shipments from the archive database and fills m_slots with three paths
 * for each shipment. If any shipment has no reference, the whole step is refused. ChiediConferma
 * asks once for all slots. Esegui then hands each slot to process, which records it as merged,
 * copied, discarded or failed in m_counters and in memo lines. The merge itself goes through the
 * facade that createFacade builds for the configured tool mode.
 */
#include "warehouse/UnionePDF.h"

#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "frame/ReplacingFile.h"
#include "frame/TabX.h"
#include "services/TPDFillFacade.h"
#include "services/TQPDFFacade.h"
#include "warehouse/ShipmentSelection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvelane {

namespace {

// Builds folder/prefix+reference.pdf, with the reference passed through fileNamePart: folder
// "D:/out", prefix "B" and reference "R/7" give "D:/out/BR_7.pdf". The same reference names all
// three files of a shipment; only the folder and prefix differ.
QString pdfPath(const QString& folder, const QString& prefix, const QString& reference) {
    return QDir(folder).absoluteFilePath(prefix + TUnionePDF::fileNamePart(reference) +
                                         QStringLiteral(".pdf"));
}

// `source` copied onto `target` under a temporary name beside it, renamed over the target only
// when whole: a copy that fails leaves an older target as it was.
bool copyOnto(const QString& source, const QString& target, QString& error) {
    // On any failure the reason goes into error and false is returned; process passes it on to
    // failure, which writes it to the memo.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return false;
    }
    ReplacingFile out(target);
    if (!out.open()) {
        error = out.errorString();
        return false;
    }
    // Copies in 64 KiB chunks. A negative read is an error and zero is end of file, so an empty
    // source gives an empty target that is still committed.
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(buffer.data(), buffer.size());
        if (read < 0) {
            error = in.errorString();
            return false;
        }
        if (read == 0)
            break;
        if (!out.write(buffer.constData(), read)) {
            error = out.errorString();
            return false;
        }
    }
    // Only a successful commit makes the copy visible at target; the early returns above never
    // reach it.
    if (!out.commit()) {
        error = out.errorString();
        return false;
    }
    return true;
}

} // namespace

TUnionePDF::TUnionePDF(TDataModuleCorvelane& dataModule, Interaction& ui, Request request)
    : WarehouseOperation(dataModule, ui), m_request(std::move(request)) {
    setFileNumber(m_request.fileNumber);
}

TUnionePDF::~TUnionePDF() = default;

QString TUnionePDF::fileNamePart(const QString& reference) {
    QString part = reference;
    for (QChar& c : part)
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return part;
}

// The two REST modes pass the operator number as user id, plus the company; only the PDFill REST
// facade also takes a server program. For any other mode the null result is reported by process as
// a failure.
std::unique_ptr<PdfMergeFacade> TUnionePDF::createFacade(const PdfPairingConfiguration& c) {
    switch (c.toolMode) {
    case 0: {
        auto facade = std::make_unique<TPDFillFacadeLocale>();
        facade->setProgram(c.pdfillProgram);
        return facade;
    }
    case 1: {
        auto facade = std::make_unique<TPDFillFacadeRestService>();
        facade->setUserId(c.operatorNumber);
        facade->setCompany(c.company);
        facade->setServer(c.pdfillServer);
        facade->setServerProgram(c.pdfillServerProgram);
        return facade;
    }
    case 2: {
        auto facade = std::make_unique<TQPDFFacadeLocale>();
        facade->setProgram(c.qpdfProgram);
        return facade;
    }
    case 3: {
        auto facade = std::make_unique<TQPDFFacadeRestService>();
        facade->setUserId(c.operatorNumber);
        facade->setCompany(c.company);
        facade->setServer(c.qpdfServer);
        return facade;
    }
    default:
        return nullptr;
    }
}

bool TUnionePDF::Verifica() {
    // The files are all this step works on: no host database is opened.
    checkFileNumber();

    ShipmentSelection::Request selection;
    selection.fileNumber = fileNumber();
    selection.nameColumn = shipmentNameColumn();
    selection.columns = QStringLiteral("PROG_NR, EXTRA_REF_ORD");
    ShipmentSelection shipments(context().IBDatabase1(), selection);
    // The count sizes m_slots up front. The loop stops at whichever comes first, that count or the
    // end of the rows, and resize then drops the slots never reached: three counted shipments with
    // two fetched rows leave two slots.
    const qint64 total = shipments.count();
    m_slots.assign(std::size_t(total), {});

    const PdfPairingConfiguration& c = m_request.configuration;
    fb::Statement& rows = shipments.open();
    std::size_t i = 0;
    while (i < m_slots.size() && rows.fetch()) {
        TUnPDF_InfoFile& slot = m_slots[i++];
        slot.shipmentNo = rows.text("PROG_NR");
        const QString reference = rows.text("EXTRA_REF_ORD").trimmed();
        // A shipment without a reference is recorded as a blocking finding and its slot keeps
        // empty paths. The loop goes on, so every such shipment is recorded before the throw
        // below, and no slot with empty paths ever reaches Esegui.
        if (reference.isEmpty()) {
            blockingFinding(
                QStringLiteral(
                    "La spedizione Shipment No \"%1\" non ha il campo Extra Ref. Ord. [30] valorizzato")
                    .arg(slot.shipmentNo));
            continue;
        }
        slot.reference = reference;
        slot.deliveryNote = pdfPath(c.doubleFolder, c.documentPrefix, reference);
        slot.packingList = pdfPath(c.doubleFolder, c.packingListPrefix, reference);
        slot.output = pdfPath(c.packingListFolder, c.documentPrefix, reference);
    }
    m_slots.resize(i);
    if (hasBlockingFindings())
        throw OperationError(QString::fromLatin1(kRefused));
    return true;
}

bool TUnionePDF::ChiediConferma() {
    return interaction().ask(QStringLiteral("Avviare l'unione PDF per %1 Extra Ref. Ord.?")
                                 .arg(Formats::count(qint64(m_slots.size()))));
}

// A preset answer from the request is used as it is; only without one is the user asked, as a
// warning.
bool TUnionePDF::answer(const std::optional<bool>& given, const QString& question) {
    if (given)
        return *given;
    return interaction().ask(question, MessageKind::Warning);
}

// Writes two memo lines, the shipment and then the reason, and adds one failed count; the
// remaining slots still run.
void TUnionePDF::failure(const TUnPDF_InfoFile& slot, const QString& reason) {
    memo(QStringLiteral("Errore durante l'unione dei file bolla e packing list per la spedizione Shipment No "
                        "\"%1\":")
             .arg(slot.shipmentNo));
    memo(reason);
    ++m_counters.failed;
}

// Each return path adds one to exactly one counter. The output is checked first, so a refused
// overwrite discards the slot without looking at the inputs.
void TUnionePDF::process(const TUnPDF_InfoFile& slot) {
    const QString& n = slot.shipmentNo;
    if (QFileInfo::exists(slot.output)) {
        const QString existing =
            QStringLiteral("File PDF \"%1\" già esistente nella directory file esterni per la spedizione "
                           "Shipment No \"%2\": ")
                .arg(slot.output, n);
        if (!answer(
                m_request.overwrite,
                QStringLiteral("File PDF unione (\"%1\") già presente nella directory file esterni per la "
                               "spedizione Shipment No \"%2\":\rSovrascriverlo?")
                    .arg(slot.output, n))) {
            memo(existing + QStringLiteral("unione scartata"));
            ++m_counters.discarded;
            return;
        }
        memo(existing + QStringLiteral("sovrascrittura confermata"));
    }

    const bool deliveryNote = QFileInfo::exists(slot.deliveryNote);
    const bool packingList = QFileInfo::exists(slot.packingList);
    // With both inputs missing the slot is discarded without asking anything.
    if (!deliveryNote && !packingList) {
        memo(
            QStringLiteral("Non sono stati trovati i file bolla e packing list per la spedizione Shipment No "
                           "\"%1\": unione scartata")
                .arg(n));
        ++m_counters.discarded;
        return;
    }
    // Exactly one input is present. With acceptSingle, or the user's yes, it is copied onto the
    // output, and this counts as copied, not merged.
    if (!deliveryNote || !packingList) {
        // One of the two alone, if the user takes it.
        const QString missingKind = deliveryNote ? QStringLiteral("packing list") : QStringLiteral("bolla");
        const QString presentKind = deliveryNote ? QStringLiteral("bolla") : QStringLiteral("packing list");
        const QString& missing = deliveryNote ? slot.packingList : slot.deliveryNote;
        const QString& present = deliveryNote ? slot.deliveryNote : slot.packingList;
        const QString line = QStringLiteral("File PDF %1 \"%2\" mancante nella directory file doppi per la "
                                            "spedizione Shipment No \"%3\": ")
                                 .arg(missingKind, missing, n);
        if (!answer(
                m_request.acceptSingle,
                QStringLiteral("File PDF %1 (\"%2\") mancante nella directory file doppi per la spedizione "
                               "Shipment No \"%3\":\rRiportare solo il file %4 (\"%5\")?")
                    .arg(missingKind, missing, n, presentKind, present))) {
            memo(line + QStringLiteral("unione scartata"));
            ++m_counters.discarded;
            return;
        }
        QString error;
        if (!copyOnto(present, slot.output, error)) {
            failure(slot, error);
            return;
        }
        memo(line +
             QStringLiteral("file %1 \"%2\" accettato al posto dell'unione").arg(presentKind, present));
        ++m_counters.copied;
        return;
    }

    // A new facade is built for each slot. A tool mode outside 0 to 3 gives none, which fails
    // every slot that has both inputs present.
    const std::unique_ptr<PdfMergeFacade> facade = createFacade(m_request.configuration);
    if (!facade) {
        failure(slot,
                QStringLiteral("Modalità unione PDF %1 non prevista").arg(m_request.configuration.toolMode));
        return;
    }
    facade->setInputFile1(slot.deliveryNote);
    facade->setInputFile2(slot.packingList);
    facade->setOutputFile(slot.output);
    // merged is counted only when both check and run return normally; an error from either becomes
    // a failure for this slot alone.
    try {
        facade->check();
        facade->run();
        ++m_counters.merged;
    } catch (const PdfMergeError& e) {
        failure(slot, e.message());
    } catch (const std::exception& e) {
        failure(slot, QString::fromUtf8(e.what()));
    }
}

// Counters restart at zero on each run. Returns true even when slots failed; the outcome is in
// counters() and the memo.
bool TUnionePDF::Esegui() {
    m_counters = {};
    progressStart();
    const qint64 total = qint64(m_slots.size());
    qint64 i = 0;
    for (const TUnPDF_InfoFile& slot : m_slots) {
        progressStep(++i, total);
        process(slot);
    }
    return true;
}

} // namespace corvelane
