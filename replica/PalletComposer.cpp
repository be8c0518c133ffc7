/*
 * Builds a client's pallets from the pallet fields on its cartons and writes them to the dispenser
 * archive. composeShipment reads one shipment row and its cartons ordered by IDPLT, groups the
 * cartons into m_pallets by shipment number and IDPLT, and turns each carton it cannot use into a
 * message. write then inserts, for each composed pallet, a PALLET_T header and its PALLET_R rows,
 * drawing ids from the dispenser archive's generators. The statements are prepared on first use
 * and reused: reading needs the read transaction, writing needs the write transaction and the
 * dispenser archive.
 */
#include "replica/PalletComposer.h"

#include "frame/DbHelpers.h"
#include "frame/GeneratorSource.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <optional>
#include <stdexcept>

namespace corvelane {

namespace {

// Empty text binds as null, so LINEA, DEPOSITANTE and CODICEKTW_CRT store null rather than an
// empty string.
std::optional<QString> nullIfEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A pallet measure as the header holds it: null reads as 0, always at the columns' scale.
Decimal measure(fb::Statement& query, const char* column) {
    // Because a null becomes the default Decimal before rescaling, a carton with a null measure
    // and one with 0 compare as equal in the consistency check.
    return query.optDecimal(column).value_or(Decimal()).rescaled(TPalletTDBData::MeasureScale);
}

// The measures that every carton of one pallet must repeat, in the order they are checked,
// with the name and field number the messages give them.
struct CheckedMeasure {
    // A pointer to member lets one loop compare the same field of two headers, entry by entry.
    Decimal TPalletTDBData::*member;
    const char* label;
};
// Only the first differing entry is reported: a carton differing in both HPLT and PESOPLT gets a
// message about "HPLT [96]" alone.
constexpr CheckedMeasure checkedMeasures[] = {
    {&TPalletTDBData::luplt, "LUPLT [94]"},
    {&TPalletTDBData::laplt, "LAPLT [95]"},
    {&TPalletTDBData::hplt, "HPLT [96]"},
    {&TPalletTDBData::volplt, "VOLPLT [97]"},
    {&TPalletTDBData::pesoplt, "PESOPLT [98]"},
    {&TPalletTDBData::totvolplt, "TOTVOLPLT [99]"},
    {&TPalletTDBData::totpesoplt, "TOTPESOPLT [100]"},
};

} // namespace

TPalletComposer::TPalletComposer(const Settings& settings) : m_settings(settings) {}

TPalletComposer::~TPalletComposer() = default;

// Prepared statements and messages are kept, so the next composeShipment reuses them.
void TPalletComposer::clear() {
    m_pallets.clear();
}

// Later calls return at once. Without a read transaction it throws before preparing anything.
void TPalletComposer::prepareReading() {
    if (m_readShipment)
        return;
    if (!m_settings.readTransaction)
        throw fb::Error::local("pallet composer without a main archive transaction");
    m_readShipment = std::make_unique<fb::Statement>(
        *m_settings.readTransaction,
        "SELECT ID, PROG_NR, CRT_ON_PLT, TOTVOLPLT, TOTPESOPLT FROM CORVELANE WHERE ID = :ID");
    // PROGRESSIVO after IDPLT only makes the order of cartons of one pallet repeatable:
    // the first carton of a pallet sets the measures the others are checked against.
    m_readCartons = std::make_unique<fb::Statement>(
        *m_settings.readTransaction,
        "SELECT PROGRESSIVO, CODICE10_ORSETA, BARCODE_CLIENT, IDPLT, LUPLT, LAPLT, HPLT, VOLPLT, PESOPLT "
        "FROM CORVELANE_COLLI WHERE ID_PRATICA = :ID_PRATICA AND (IDPLT IS NOT NULL OR LUPLT > 0 "
        "OR LAPLT > 0 OR HPLT > 0 OR VOLPLT > 0 OR PESOPLT > 0) ORDER BY IDPLT, PROGRESSIVO");
}

// Example with cartons ordered by IDPLT: the first "A" creates pallet A with its measures, a
// second "A" with equal measures joins it, a third "A" with another LUPLT becomes a message and is
// left out.
void TPalletComposer::composeShipment(qint64 shipmentId) {
    prepareReading();

    m_readShipment->set("ID", shipmentId);
    m_readShipment->execute();
    // An unknown ID adds no pallet and no message.
    if (!m_readShipment->fetch())
        return;
    // The values every pallet of this shipment shares. The two totals come from the shipment row,
    // so their checks can only fail when another shipment with the same PROG_NR already added to
    // the same pallet.
    TPalletTDBData shipment;
    shipment.linea = m_settings.company;
    shipment.depositante = m_settings.depositor;
    shipment.operatore = m_settings.userNumber;
    shipment.shipmentNumber = m_readShipment->text("PROG_NR");
    shipment.crtOnPlt = m_readShipment->optInteger("CRT_ON_PLT");
    shipment.totvolplt = measure(*m_readShipment, "TOTVOLPLT");
    shipment.totpesoplt = measure(*m_readShipment, "TOTPESOPLT");
    // Closing the cursor lets the statement run again for the next shipment.
    m_readShipment->closeCursor();

    const QString prefix = QStringLiteral("Pratica Shipment No [03] ") + shipment.shipmentNumber;
    m_readCartons->set("ID_PRATICA", shipmentId);
    m_readCartons->execute();
    while (m_readCartons->fetch()) {
        const QString progressivo = m_readCartons->text("PROGRESSIVO");
        const QString idplt = m_readCartons->text("IDPLT");
        // The query also returns cartons that have a measure but no IDPLT; blank text counts as
        // missing, and such a carton cannot be placed, so it is reported with its PROGRESSIVO.
        if (idplt.trimmed().isEmpty()) {
            m_messages << prefix + QStringLiteral(
                                       " rilevata riga detail con dati pallet ma IDPLT [93] non valorizzato "
                                       "(Progressivo %1)")
                                       .arg(progressivo);
            continue;
        }

        std::optional<QString> code;
        // With either known source the code is required; any other barcodeSource leaves the code
        // empty, skips the check and writes rows with a null CODICEKTW_CRT.
        if (m_settings.barcodeSource == CartonBarcode || m_settings.barcodeSource == ClientBarcode) {
            const bool fromCarton = m_settings.barcodeSource == CartonBarcode;
            code = m_readCartons->text(fromCarton ? "CODICE10_ORSETA" : "BARCODE_CLIENT");
            if (code->trimmed().isEmpty()) {
                m_messages << prefix +
                                  QStringLiteral(" rilevata riga detail con dati palletma %1 non valorizzato "
                                                 "(Progressivo %2)")
                                      .arg(fromCarton ? QStringLiteral("Barcode [09]")
                                                      : QStringLiteral("BARCODE_CLIENT [44]"),
                                           progressivo);
                continue;
            }
        }

        // Each carton builds its own candidate header: for a new pallet it becomes the header,
        // otherwise it only serves the comparison with the first carton's.
        TPalletTDBData header = shipment;
        header.idplt = idplt;
        header.luplt = measure(*m_readCartons, "LUPLT");
        header.laplt = measure(*m_readCartons, "LAPLT");
        header.hplt = measure(*m_readCartons, "HPLT");
        header.volplt = measure(*m_readCartons, "VOLPLT");
        header.pesoplt = measure(*m_readCartons, "PESOPLT");
        TPalletRDBData row;
        row.codiceKtwCrt = code.value_or(QString());

        // The pointer is used before any add, so a reallocation of the list cannot move it.
        TPalletData* pallet = m_pallets.find(header.shipmentNumber, header.idplt);
        if (!pallet) {
            m_pallets.add(TPalletData{header, {row}});
            continue;
        }
        const CheckedMeasure* differing = nullptr;
        for (const CheckedMeasure& checked : checkedMeasures) {
            if (pallet->header.*checked.member != header.*checked.member) {
                differing = &checked;
                break;
            }
        }
        if (differing) {
            m_messages << prefix +
                              QStringLiteral(
                                  " rilevata discrepanza %1tra le righe di detail a parità di IDPLT [93]")
                                  .arg(QLatin1String(differing->label));
            // The pallet keeps the first carton's measures; the mismatching carton is not added.
            continue;
        }
        pallet->rows.push_back(row);
    }
}

// The dispenser archive is checked here too because nextValue builds its generators on it.
void TPalletComposer::prepareWriting() {
    if (m_insertHeader)
        return;
    if (!m_settings.writeTransaction || !m_settings.dispenserArchive)
        throw fb::Error::local("pallet composer without a dispenser archive transaction");
    m_insertHeader = std::make_unique<fb::Statement>(
        *m_settings.writeTransaction,
        "INSERT INTO PALLET_T (ID, LINEA, DEPOSITANTE, SHIPMENTNUMBER, CRTONPLT, SEGNAPALLETKTW, IDPLT, "
        "LUPLT, LAPLT, HPLT, VOLPLT, PESOPLT, TOTVOLPLT, TOTPESOPLT, OPERATORE) VALUES (:ID, :LINEA, "
        ":DEPOSITANTE, :SHIPMENTNUMBER, :CRTONPLT, :SEGNAPALLETKTW, :IDPLT, :LUPLT, :LAPLT, :HPLT, :VOLPLT, "
        ":PESOPLT, :TOTVOLPLT, :TOTPESOPLT, :OPERATORE)");
    // A pallet's rows with the same carton code go in one statement, each drawing its
    // sequence number in its own insert and handing it back: one round trip for the run
    // instead of one per carton, which through a server is most of the pallets' time. A
    // generator gives no value back whichever transaction draws it, and a file's pallets may
    // hold hundreds of thousands of cartons.
    m_insertRow = std::make_unique<fb::Statement>(
        *m_settings.writeTransaction,
        "EXECUTE BLOCK (ID_PALLET TYPE OF COLUMN PALLET_R.ID_PALLET = :ID_PALLET, "
        "CODICEKTW_CRT TYPE OF COLUMN PALLET_R.CODICEKTW_CRT = :CODICEKTW_CRT, QUANTI INTEGER = :QUANTI) "
        "RETURNS (ID_SEQUENZA TYPE OF COLUMN PALLET_R.ID_SEQUENZA) AS\n"
        "DECLARE I INTEGER = 0;\n"
        "BEGIN\n"
        "  WHILE (I < QUANTI) DO\n"
        "  BEGIN\n"
        "    INSERT INTO PALLET_R (ID_PALLET, CODICEKTW_CRT, ID_SEQUENZA)\n"
        "      VALUES (:ID_PALLET, :CODICEKTW_CRT, GEN_ID(PALLET_R_ID_SEQUENZA, 1))\n"
        "      RETURNING ID_SEQUENZA INTO :ID_SEQUENZA;\n"
        "    I = I + 1;\n"
        "    SUSPEND;\n"
        "  END\n"
        "END");
}

// The generator source is created on first use and then reused for every pallet.
QString TPalletComposer::nextValue(const QString& generator) {
    if (!m_generators)
        m_generators = std::make_unique<GeneratorSource>(*m_settings.dispenserArchive);
    return QString::number(m_generators->next(generator));
}

void TPalletComposer::writePallet(TPalletData& pallet) {
    TPalletTDBData& header = pallet.header;
    // The header id comes back from the generator as text and is converted to a number here.
    header.id = nextValue(QStringLiteral("PALLET_T_ID")).toLongLong();
    header.depositante = m_settings.depositor;
    header.linea = m_settings.company;
    header.operatore = m_settings.userNumber;
    // For example, prefix "AB" and counter 42 give the mark "PAB0000042".
    header.segnaPalletKtw = QStringLiteral("P") + m_settings.cartonMarkPrefix +
                            padLeft(nextValue(QStringLiteral("PKTWCOUNTER")), 7, QLatin1Char('0'));

    m_insertHeader->set("ID", header.id)
        .set("LINEA", nullIfEmpty(header.linea))
        .set("DEPOSITANTE", nullIfEmpty(header.depositante))
        .set("SHIPMENTNUMBER", header.shipmentNumber)
        .set("CRTONPLT", header.crtOnPlt)
        .set("SEGNAPALLETKTW", header.segnaPalletKtw)
        .set("IDPLT", header.idplt)
        .set("LUPLT", header.luplt)
        .set("LAPLT", header.laplt)
        .set("HPLT", header.hplt)
        .set("VOLPLT", header.volplt)
        .set("PESOPLT", header.pesoplt)
        .set("TOTVOLPLT", header.totvolplt)
        .set("TOTPESOPLT", header.totpesoplt)
        .set("OPERATORE", header.operatore);
    m_insertHeader->execute();

    // The rows in runs of the same carton code, in order. Every row of a run is fetched:
    // the block inserts a row only when its number is asked for.
    auto& rows = pallet.rows;
    // Only adjacent equal codes form a run: codes X, X, Y, X give three executions with QUANTI 2,
    // 1 and 1.
    for (size_t first = 0; first < rows.size();) {
        size_t end = first + 1;
        while (end < rows.size() && rows[end].codiceKtwCrt == rows[first].codiceKtwCrt)
            ++end;
        m_insertRow->set("ID_PALLET", header.id)
            .set("CODICEKTW_CRT", nullIfEmpty(rows[first].codiceKtwCrt))
            .set("QUANTI", qint64(end - first));
        m_insertRow->execute();
        // A run of two with a single returned row throws, leaving the rows already inserted in the
        // write transaction.
        for (size_t i = first; i < end; ++i) {
            if (!m_insertRow->fetch())
                throw fb::Error::local("pallet row not written");
            rows[i].idPallet = header.id;
            rows[i].idSequenza = m_insertRow->integer(0);
        }
        // Closing the cursor frees the statement for the next run's execute.
        m_insertRow->closeCursor();
        first = end;
    }
}

// Messages are cleared first, so after a failure the error text is the only one. With no pallets
// nothing is inserted, yet prepareWriting still runs and a missing transaction returns false.
bool TPalletComposer::write() {
    m_messages.clear();
    try {
        prepareWriting();
        for (int i = 0; i < m_pallets.count(); ++i) {
            // The qint64 product avoids int overflow; with 4 pallets it reports 0, 25, 50 and 75,
            // and never 100.
            if (m_progress)
                m_progress(int(qint64(i) * 100 / m_pallets.count()));
            writePallet(m_pallets[i]);
        }
    } catch (const fb::Error& error) {
        m_messages << error.text();
        return false;
    } catch (const std::exception& error) {
        m_messages << QString::fromUtf8(error.what());
        return false;
    }
    return true;
}

} // namespace corvelane
