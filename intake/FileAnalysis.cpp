/*
 * Analyses a prepared integrated file before acquisition and decides whether it may be acquired.
 * run() clears the memo, then survey() reads the file once and builds a Survey: one entry per
 * Shipment No and per Extra Ref. Ord., plus findings for each row. The checks then run in a fixed
 * && chain and stop at the first failure. Each reads the Survey, queries the archive through the
 * caller's transaction, or rereads the file, and writes its own memo lines. Findings live in the
 * object and are returned by reference, valid until the next run().
 */
#include "intake/FileAnalysis.h"

#include "frame/DataModule.h"
#include "frame/DbHelpers.h"
#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "intake/AcquisitionRequest.h"
#include "intake/AlbaranChecks.h"
#include "intake/Post2020Consolidation.h"
#include "intake/PostcodeTable.h"
#include "intake/PreparedFile.h"
#include "intake/SenderRegistry.h"
#include "intake/ShipmentFields.h"
#include "intake/ShipmentFileReader.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace corvelane {

namespace {

// Only the first 20 characters count. Two values that differ only from the 21st character on are
// the same File Number.
constexpr int kFileNumberLength = 20;

// Positions of the fields the analysis reads.
constexpr int kBarcode = 9;
constexpr int kCustomerName = 11;
constexpr int kAddress = 13;
constexpr int kPostCode = 14;
constexpr int kCity = 15;
constexpr int kCountry = 16;
constexpr int kRs = 29;
constexpr int kExtraRefOrd = 30;
constexpr int kCustDelivProvince = 35;
constexpr int kSender = 50;
constexpr int kCustNameCode = 87;
constexpr int kCustDeliveryCodeFull = 88;
constexpr int kSenderCode = 106;

// Row numbers in messages are formatted as counts.
QString row(qint64 number) {
    return Formats::count(number);
}

// The consignee of a shipment (or of an Extra Ref. Ord.), as its first line gives it.
struct Consignee {
    static constexpr int FieldCount = 6;
    // Customer Name, Address, Post code, City, Cust. Deliv. Province, Country, each cut to
    // the length it is compared in.
    QString values[FieldCount];
    qint64 row = 0;
    QString shipment;    // Shipment No [03] of the first line
    QString extraRefOrd; // Extra Ref. Ord. [30] of the first line

    static constexpr int positions[FieldCount] = {kCustomerName, kAddress,           kPostCode,
                                                  kCity,         kCustDelivProvince, kCountry};
    // Each field is cut before comparing, so a difference past these lengths is ignored. For
    // example, "MIL" against "MI" under the 2-character province compares equal.
    static constexpr int lengths[FieldCount] = {64, 64, 10, 64, 2, 64};
    static constexpr const char* labels[FieldCount] = {
        "Customer Name [11]",         "Address [13]", "Post code [14]", "City [15]",
        "Cust. Deliv. Province [35]", "Country [16]"};

    // Captures the line that opens a group. Later lines of the group are compared against it.
    static Consignee of(const ShipmentFileReader& reader) {
        Consignee c;
        for (int i = 0; i < FieldCount; ++i)
            c.values[i] = reader.field(positions[i]).left(lengths[i]).toString();
        c.row = reader.row();
        c.shipment = reader.field(ShipmentFields::ShipmentNo).toString();
        c.extraRefOrd = reader.field(kExtraRefOrd).toString();
        return c;
    }
    // Non-const because checkPostcodes pads the stored post code in place.
    QString& postcode() { return values[2]; }
    const QString& province() const { return values[4]; }
    const QString& country() const { return values[5]; }
};

// Consignees grouped by a key, in the order the keys first appear, with the first line that
// changes a consignee within its group.
struct ConsigneeGroups {
    std::vector<Consignee> consignees;
    QHash<QString, std::size_t> index;
    QStringList firstChange; // the three lines of the first change found, empty when none

    // `heading` builds the first of the three lines from the field's label and the key.
    template <class Heading>
    void add(const QString& key, const ShipmentFileReader& reader, bool compare, Heading heading) {
        // The first line with a key creates its group. Only later lines are compared.
        const auto found = index.constFind(key);
        if (found == index.cend()) {
            index.insert(key, consignees.size());
            consignees.push_back(Consignee::of(reader));
            return;
        }
        // Groups are still built when comparison is off, because checkPostcodes reads them. Once
        // any change has been found, no further lines are compared.
        if (!compare || !firstChange.isEmpty())
            return;
        const Consignee& first = consignees[*found];
        for (int i = 0; i < Consignee::FieldCount; ++i) {
            const QStringView current = reader.field(Consignee::positions[i]).left(Consignee::lengths[i]);
            // Stops at the first differing field, so each finding names a single field.
            if (current != first.values[i]) {
                firstChange
                    << heading(QLatin1String(Consignee::labels[i]), key)
                    << QStringLiteral("Valore riga precedente %1: \"%2\"")
                           .arg(row(first.row), first.values[i])
                    << QStringLiteral("Valore riga corrente %1: \"%2\"").arg(row(reader.row()), current);
                return;
            }
        }
    }
};

// Text without its first "." and a trailing ",00", read as an integer: how quantities are
// read for the quantity check.
std::optional<qint64> cleanInteger(QStringView field) {
    // For example, "1.234,00" drops its dot and ",00" and reads as 1234. Only the first dot is
    // removed and only a trailing ",00" is cut; "12,50" reaches Formats::toInteger unchanged.
    QString text = field.toString();
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        text.remove(dot, 1);
    if (text.endsWith(QLatin1String(",00")))
        text.chop(3);
    return Formats::toInteger(text);
}

} // namespace

// What one reading of the file gathers for the checks that follow it. It holds one entry per
// shipment (and per Extra Ref. Ord.), not per line, plus the per-row findings.
struct FileAnalysis::Survey {
    // Tells an empty file apart from one whose File Number is empty.
    bool anyLine = false;
    QString fileNumber; // field 01 of the first line, as written
    bool severalFileNumbers = false;

    struct Shipment {
        // The bits of every line's RS [29] are ORed together. A shipment of one kind only keeps 1,
        // 2 or 4, while mixing "RS" and "LS" gives 3.
        int rsGroups = 0;         // 1 "RS", 2 "LS", 4 anything else
        qint64 totalQuantity = 0; // Tot. Q.ty shipment [31] of the first line, 0 when invalid
        // The sum of Quantity [10] over the shipment's lines, with negatives counted as 0.
        qint64 quantities = 0;
        bool invalidQuantity = false;
    };
    std::vector<QString> shipmentNumbers; // distinct Shipment No [03], in order of appearance
    QHash<QString, std::size_t> shipmentIndex;
    std::vector<Shipment> shipments;
    ConsigneeGroups byShipment;

    std::vector<QString> extraRefOrds; // distinct Extra Ref. Ord. [30], in order of appearance
    ConsigneeGroups byExtraRefOrd;

    QStringList missingBarcodes;   // one line per row without Barcode [09]
    QStringList invalidQuantities; // one line per row whose Quantity [10] does not read
    QString consigneeCode;         // the first consignee code finding
};

FileAnalysis::FileAnalysis(const AcquisitionRequest& request, const PreparedFile& file,
                           fb::Transaction& transaction, Interaction& ui, SenderRegistry* senders)
    : m_request(request), m_file(file), m_transaction(transaction), m_ui(ui), m_senders(senders) {}

FileAnalysis::~FileAnalysis() = default;

void FileAnalysis::memo(const QString& line) {
    m_ui.memo(line);
}

const AnalysisFindings& FileAnalysis::run() {
    // Clears the findings of an earlier run; the Survey is rebuilt by survey().
    m_findings = {};
    m_ui.clearMemo();
    memo(QStringLiteral("Inizio analisi file"));
    // The order is needed: every check reads the Survey, and checkDeliveryNotes uses the File
    // Number that checkFileNumber stores. The && skips every check after the first failure.
    m_findings.acquirable = survey() && checkFileNumber() && checkShipmentNumbers() && checkExtraRefOrd() &&
                            checkPostcodes() && checkRs() && checkQuantities() && checkPost2020() &&
                            checkConsigneeCodes() && checkDeliveryNotes() && checkSenders();
    return m_findings;
}

bool FileAnalysis::survey() {
    m_survey = std::make_unique<Survey>();
    Survey& s = *m_survey;
    // Consignee comparison by shipment is on only with import checks. The groups are filled either
    // way.
    const bool compareByShipment = !m_file.importChecksDisabled;
    const bool compareByExtraRefOrd = m_file.extraRefOrdChecks;
    const QString& path = m_file.integratedFile;

    ShipmentFileReader reader(path);
    // A separate counting pass gives the total for the progress bar. A total of 0 shows no
    // percentages.
    const qint64 total = ShipmentFileReader::countLines(path, m_file.skipFirstLine);
    if (!reader.open(m_file.skipFirstLine)) {
        memo(QStringLiteral("Impossibile leggere il file \"%1\": %2").arg(path, reader.errorString()));
        return false;
    }
    int shownPercent = -1;
    QSet<QString> extraRefOrds;
    while (reader.next()) {
        if (total > 0) {
            const int percent = int(std::lround(double(reader.linesRead()) * 100.0 / double(total)));
            if (percent != shownPercent)
                m_ui.progress(shownPercent = percent);
        }
        const QStringView fileNumber = reader.field(ShipmentFields::FileNumber);
        if (!s.anyLine) {
            s.anyLine = true;
            s.fileNumber = fileNumber.toString();
        } else if (fileNumber.left(kFileNumberLength) != QStringView(s.fileNumber).left(kFileNumberLength)) {
            s.severalFileNumbers = true;
        }

        const QString shipmentNo = reader.field(ShipmentFields::ShipmentNo).toString();
        auto found = s.shipmentIndex.constFind(shipmentNo);
        const bool firstOfShipment = found == s.shipmentIndex.cend();
        if (firstOfShipment) {
            // The new shipment's index is its position in `shipments`, kept parallel to
            // `shipmentNumbers`.
            found = s.shipmentIndex.insert(shipmentNo, s.shipments.size());
            s.shipmentNumbers.push_back(shipmentNo);
            s.shipments.emplace_back();
        }
        Survey::Shipment& shipment = s.shipments[*found];
        // The total comes from the shipment's first line only. A value that does not read becomes
        // 0.
        if (firstOfShipment)
            shipment.totalQuantity = cleanInteger(reader.field(ShipmentFields::TotQtyShipment)).value_or(0);

        if (reader.field(kBarcode).isEmpty())
            s.missingBarcodes << QStringLiteral("Riga %1: Barcode [09] mancante").arg(row(reader.row()));

        s.byShipment.add(shipmentNo, reader, compareByShipment, [](QLatin1String label, const QString& key) {
            return QStringLiteral("Variazione dato destinatario (%1) a parità di Shipment No [03] (%2)")
                .arg(label, key);
        });
        const QString extraRefOrd = reader.field(kExtraRefOrd).toString();
        // Extra Ref. Ord. values, including the empty one, are collected only when their checks
        // are on.
        if (compareByExtraRefOrd) {
            if (!extraRefOrds.contains(extraRefOrd)) {
                extraRefOrds.insert(extraRefOrd);
                s.extraRefOrds.push_back(extraRefOrd);
            }
            s.byExtraRefOrd.add(extraRefOrd, reader, true, [](QLatin1String label, const QString& key) {
                return QStringLiteral("Variazione dato destinatario (%1) a parità di Extra Ref Ord [30] (%2)")
                    .arg(label, key);
            });
        }

        const QStringView rs = reader.field(kRs);
        // For example, lines "RS", "RS" and "XX" give 1|1|4 = 5, which checkRs reports.
        shipment.rsGroups |= rs == u"RS" ? 1 : rs == u"LS" ? 2 : 4;

        const QStringView quantityText = reader.field(ShipmentFields::Quantity);
        // For example, quantities 2, -1 and 3 add 2 + 0 + 3 = 5.
        if (const auto quantity = cleanInteger(quantityText)) {
            // A quantity below 1 is written as one carton, like 0: it adds what 0 adds.
            shipment.quantities += std::max<qint64>(0, *quantity);
        } else {
            // Marks the shipment so checkQuantities does not compare its sum.
            shipment.invalidQuantity = true;
            s.invalidQuantities
                << QStringLiteral("Riga %1: valore \"%2\" non valido per il campo numerico Quantity [10]")
                       .arg(row(reader.row()), quantityText);
        }

        // Only the first finding is kept. A line with [88] empty but valid [34] and [87] of 1 to 4
        // characters gives none, so scanning continues with later lines.
        if (s.consigneeCode.isEmpty() && reader.field(kCustDeliveryCodeFull).isEmpty()) {
            const QStringView code = reader.field(ShipmentFields::CustDelivCode);
            const QStringView nameCode = reader.field(kCustNameCode);
            const QString line =
                QStringLiteral("La riga n° %1 non ha un valore per CUST_DELIVERY_CODE_FULL [88]")
                    .arg(row(reader.row()));
            if (code.isEmpty())
                s.consigneeCode = line + QStringLiteral(" ma manca anche Cust. Deliv. Code [34]");
            else if (code.size() >= 5)
                s.consigneeCode =
                    line + QStringLiteral(" e Cust. Deliv. Code [34] presenta il valore \"%1\" che "
                                          "supera i 4 caratteri")
                               .arg(code);
            else if (nameCode.isEmpty())
                s.consigneeCode = line + QStringLiteral(" ma manca anche CUST_NAME_CODE [87]");
            else if (nameCode.size() >= 5)
                s.consigneeCode =
                    line + QStringLiteral(" e CUST_NAME_CODE [87] presenta il valore \"%1\" che supera "
                                          "i 4 caratteri")
                               .arg(nameCode);
        }
    }
    m_ui.progress(-1);
    // A non-empty error after the loop means reading stopped partway, so the survey is incomplete.
    if (!reader.errorString().isEmpty()) {
        memo(QStringLiteral("Impossibile leggere il file \"%1\": %2").arg(path, reader.errorString()));
        return false;
    }
    return true;
}

bool FileAnalysis::checkFileNumber() {
    const Survey& s = *m_survey;
    // A file with no data lines fails before any other check.
    if (!s.anyLine) {
        memo(QStringLiteral("File non valido: non contiene dati"));
        return false;
    }
    QString fileNumber = s.fileNumber;
    // The truncated value is the one checked against the archive and passed on in the findings.
    if (fileNumber.size() > kFileNumberLength) {
        fileNumber = fileNumber.left(kFileNumberLength);
        memo(QStringLiteral(
                 "File Number [01] \"%1\" supera la dimensione massima (20 car.): verrà troncato a \"%2\"")
                 .arg(s.fileNumber, fileNumber));
    }
    m_findings.fileNumber = fileNumber;

    // Tested after truncation, so the memo reports the truncation too.
    if (s.severalFileNumbers) {
        memo(QStringLiteral("Il file contiene più di un File Number [01]"));
        return false;
    }
    // File Numbers are stored with the acute accent in place of each apostrophe.
    fb::Statement acquired(m_transaction, "SELECT FIRST 1 1 FROM CORVELANE WHERE CORVELANE_NAME = :NOME");
    // The look-up uses the accented form, the way File Numbers are stored.
    acquired.set("NOME", withAcuteAccents(fileNumber));
    if (acquired.scalarInt() > 0) {
        memo(QStringLiteral("Il file con File Number [01] \"%1\" è già stato acquisito").arg(fileNumber));
        return false;
    }
    return true;
}

bool FileAnalysis::checkShipmentNumbers() {
    if (m_file.importChecksDisabled)
        return true;
    const Survey& s = *m_survey;
    bool passed = true;
    // Prepared once and rebound for each distinct shipment number.
    fb::Statement acquired(m_transaction, "SELECT FIRST 1 1 FROM CORVELANE WHERE PROG_NR = :PROG_NR");
    for (const QString& shipment : s.shipmentNumbers) {
        // An unreadable number is reported and skipped. The loop goes on so every bad number is
        // listed.
        const auto number = Formats::toInteger(shipment);
        if (!number) {
            memo(QStringLiteral("Il file contiene un Shipment No [03] non valido: \"%1\"").arg(shipment));
            passed = false;
            continue;
        }
        acquired.set("PROG_NR", *number);
        if (acquired.scalarInt() > 0) {
            memo(QStringLiteral("Il file contiene un Shipment No [03]già precedentemente acquisito: \"%1\"")
                     .arg(shipment));
            passed = false;
        }
    }
    // Missing barcodes are reported but do not fail the check. They only set barcodeMissing.
    for (const QString& line : s.missingBarcodes)
        memo(line);
    m_findings.barcodeMissing = !s.missingBarcodes.isEmpty();
    for (const QString& line : s.byShipment.firstChange)
        memo(line);
    return passed && s.byShipment.firstChange.isEmpty();
}

bool FileAnalysis::checkExtraRefOrd() {
    if (!m_file.extraRefOrdChecks)
        return true;
    const Survey& s = *m_survey;
    bool passed = true;
    fb::Statement acquired(m_transaction,
                           "SELECT FIRST 1 1 FROM CORVELANE WHERE EXTRA_REF_ORD = :EXTRA_REF_ORD");
    // The values are distinct, so an empty Extra Ref. Ord. is reported once however many lines
    // lack it.
    for (const QString& value : s.extraRefOrds) {
        if (value.isEmpty()) {
            memo(QStringLiteral("Extra Ref. Ord. [30] non è valorizzato per tutte le righe del file"));
            passed = false;
        } else if (value.size() > 20) {
            memo(QStringLiteral(
                     "Il file contiene un Extra Ref. Ord. [30]non valido: \"%1\" (max. 20 caratteri)")
                     .arg(value));
            passed = false;
        } else {
            acquired.set("EXTRA_REF_ORD", value);
            if (acquired.scalarInt() > 0) {
                memo(QStringLiteral(
                         "Il file contiene un Extra Ref. [30]Ord. già precedentemente acquisito: \"%1\"")
                         .arg(value));
                passed = false;
            }
        }
    }
    for (const QString& line : s.byExtraRefOrd.firstChange)
        memo(line);
    return passed && s.byExtraRefOrd.firstChange.isEmpty();
}

bool FileAnalysis::checkPostcodes() {
    const DepositorSettings& depositor = m_file.depositor;
    // With the address errors made non-blocking the writing stage records them per shipment.
    if (!(depositor.post2020() || depositor.exitChecks()) || m_request.addressErrorsNonBlocking)
        return true;
    // The table must be loaded before any consignee is checked. Otherwise the whole check fails.
    if (!m_file.postcodes || !m_file.postcodes->available()) {
        memo(QStringLiteral("Non trovata tabella CAP_PROVINCE: impossibile procedere"));
        return false;
    }
    // The consignees gathered by Extra Ref. Ord. stand for those gathered by shipment.
    std::vector<Consignee>& consignees =
        m_file.extraRefOrdChecks ? m_survey->byExtraRefOrd.consignees : m_survey->byShipment.consignees;
    // These flags only choose how each message names the consignee's group.
    const bool byShipment = !m_file.importChecksDisabled;
    const bool byExtraRefOrd = !byShipment && m_file.extraRefOrdChecks;
    bool passed = true;
    for (Consignee& c : consignees) {
        // Only Italian consignees are checked against CAP_PROVINCE.
        if (!PostcodeTable::isItalian(c.country()))
            continue;
        if (c.postcode().isEmpty()) {
            if (byShipment)
                memo(QStringLiteral("Il destinatario di Shipment no. [03]%1 è senza Post code [14]")
                         .arg(c.shipment));
            else if (byExtraRefOrd)
                memo(QStringLiteral("Il destinatario di Extra Ref. Ord. [30] %1 è senza Post code [14]")
                         .arg(c.extraRefOrd));
            else
                memo(QStringLiteral("Trovato un destinatario senza Post code [14]"));
            passed = false;
            continue;
        }
        // The consignee is a reference into the Survey, so the padded code replaces the stored
        // one.
        c.postcode() = PostcodeTable::padded(c.postcode());
        const auto province = m_file.postcodes->province(c.postcode());
        if (!province) {
            QString line =
                QStringLiteral("Il Post code [14] \"%1\" non è stato trovato nella tabella CAP_PROVINCE")
                    .arg(c.postcode());
            if (byShipment)
                line += QStringLiteral(" (Shipment no. [03] %1)").arg(c.shipment);
            else if (byExtraRefOrd)
                line += QStringLiteral(" (Extra Ref. Ord. [30] %1)").arg(c.extraRefOrd);
            memo(line);
            passed = false;
        } else if (!c.province().isEmpty() && *province != c.province()) {
            QString line =
                QStringLiteral("Il Post code [14] \"%1\" risulta collegato alla Cust. Deliv. Province [35] "
                               "\"%2\", mentre nel file è riportata la Cust. Deliv. Province [35] \"%3\"")
                    .arg(c.postcode(), *province, c.province());
            if (byShipment)
                line += QStringLiteral(" (Shipment no. [03]%1)").arg(c.shipment);
            else if (byExtraRefOrd)
                line += QStringLiteral(" (Extra Ref. Ord. [30] %1)").arg(c.extraRefOrd);
            memo(line);
            passed = false;
        }
    }
    return passed;
}

bool FileAnalysis::checkRs() {
    if (m_file.importChecksDisabled)
        return true;
    const Survey& s = *m_survey;
    bool passed = true;
    // A result of 1, 2 or 4 means every line of the shipment had the same kind. Any other value
    // means they were mixed.
    for (std::size_t i = 0; i < s.shipments.size(); ++i) {
        const int groups = s.shipments[i].rsGroups;
        if (groups != 1 && groups != 2 && groups != 4) {
            memo(QStringLiteral("Shipment No [03] %1 presenta righe con RS [29] differente")
                     .arg(s.shipmentNumbers[i]));
            passed = false;
        }
    }
    return passed;
}

bool FileAnalysis::checkQuantities() {
    const DepositorSettings& depositor = m_file.depositor;
    // Skipped for post-2020 depositors, whose quantities checkPost2020 handles, and when neither
    // exit checks nor quantity consolidation is on.
    if (m_file.importChecksDisabled || depositor.post2020() ||
        !(depositor.exitChecks() || depositor.quantityConsolidation()))
        return true;
    const Survey& s = *m_survey;
    // A quantity that does not read is a finding of its own; its shipment's sum is not
    // compared.
    for (const QString& line : s.invalidQuantities)
        memo(line);
    bool passed = s.invalidQuantities.isEmpty();
    for (std::size_t i = 0; i < s.shipments.size(); ++i) {
        const Survey::Shipment& shipment = s.shipments[i];
        if (shipment.invalidQuantity)
            continue;
        // With consolidation, a shipment whose total is missing, unreadable or 0 is not compared.
        // With exit checks alone, a total of 0 must match a sum of 0.
        if (depositor.quantityConsolidation() && shipment.totalQuantity < 1)
            continue;
        // For example, a total of 10 passes with quantities 4 and 6 but fails with 4 and 5.
        if (shipment.totalQuantity != shipment.quantities) {
            memo(QStringLiteral(
                     "Shipment No [03] %1 presenta un Tot. Q.ty shipment [31] che non coincide con la somma "
                     "delle Quantity [10]")
                     .arg(s.shipmentNumbers[i]));
            passed = false;
        }
    }
    return passed;
}

bool FileAnalysis::checkPost2020() {
    if (!m_file.depositor.post2020())
        return true;
    // Rereads the integrated file on its own.
    Post2020Consolidation consolidation(m_file.depositor);
    const bool passed = consolidation.run(m_file.integratedFile, m_file.skipFirstLine);
    for (const QString& line : consolidation.findings())
        memo(line);
    // The figures are stored even when the consolidation failed.
    m_findings.post2020 = std::move(consolidation.figures());
    return passed;
}

bool FileAnalysis::checkConsigneeCodes() {
    if (m_file.importChecksDisabled || !m_file.depositor.fullConsigneeCode() ||
        m_survey->consigneeCode.isEmpty())
        return true;
    memo(m_survey->consigneeCode);
    return false;
}

bool FileAnalysis::checkDeliveryNotes() {
    if (m_file.importChecksDisabled || !m_file.depositor.albaranExplosion())
        return true;
    // The File Number goes in accented form, as stored in CORVELANE_NAME. Its first four
    // characters select the year of earlier delivery notes. It needs checkFileNumber to have run
    // first.
    return AlbaranChecks(m_request.dataModule->context().IBDatabase1(), m_ui)
        .run(m_file.session, withAcuteAccents(m_findings.fileNumber), m_file.depositor.esplosioneAlpi);
}

bool FileAnalysis::checkSenders() {
    if (m_file.importChecksDisabled)
        return true;
    // Implicit and FixedFromDepositor modes read nothing from the file and pass.
    switch (m_file.depositor.senderMode()) {
    case SenderMode::NamedOnShipment:
        return checkNamedSenders();
    case SenderMode::RecognisedByName:
        return checkSendersByName();
    case SenderMode::CodedBySenderCode:
        return checkSendersByCode();
    case SenderMode::Implicit:
    case SenderMode::FixedFromDepositor:
        break;
    }
    return true;
}

// Throws when no registry was given. Only the name and code modes call this.
SenderRegistry& FileAnalysis::registry() {
    if (!m_senders)
        throw std::runtime_error("registro mittenti non disponibile");
    return *m_senders;
}

QString FileAnalysis::senderModeLine() const {
    return QStringLiteral("Il depositante ha la Modalità gestione Mittente impostata sull'opzione \"%1\"")
        .arg(senderModeName(m_file.depositor.senderMode()));
}

// Rereads the file and records, for each line, a missing SENDER [50] and (in code mode) a missing
// SENDER_CODE [106]. Once any anomaly exists the callback is no longer called, but the reading
// continues so every missing value is listed. A callback returning false stops the reading.
bool FileAnalysis::scanSenders(QStringList& anomalies, const SenderLine& line) {
    const bool codeRequired = m_file.depositor.senderMode() == SenderMode::CodedBySenderCode;
    ShipmentFileReader reader(m_file.integratedFile);
    if (!reader.open(m_file.skipFirstLine)) {
        memo(QStringLiteral("Impossibile leggere il file \"%1\": %2")
                 .arg(m_file.integratedFile, reader.errorString()));
        return false;
    }
    while (reader.next()) {
        const QString sender = reader.field(kSender).toString();
        const QString code = reader.field(kSenderCode).toString();
        if (sender.isEmpty())
            anomalies
                << QStringLiteral("La riga n° %1 non ha un valore per SENDER [50]").arg(row(reader.row()));
        if (codeRequired && code.isEmpty())
            anomalies << QStringLiteral("La riga n° %1 non ha un valore per SENDER_CODE [106]")
                             .arg(row(reader.row()));
        if (!anomalies.isEmpty() || !line)
            continue;
        if (!line(sender, code, reader, anomalies))
            break;
    }
    if (!reader.errorString().isEmpty()) {
        memo(QStringLiteral("Impossibile leggere il file \"%1\": %2")
                 .arg(m_file.integratedFile, reader.errorString()));
        return false;
    }
    return true;
}

// Any anomaly fails the check, after the sender mode line and the list.
bool FileAnalysis::noSenderAnomalies(const QStringList& anomalies) {
    if (anomalies.isEmpty())
        return true;
    memo(senderModeLine());
    memo(QStringLiteral("Sono però state rilevate delle anomalie:"));
    for (const QString& line : anomalies)
        memo(line);
    return false;
}

bool FileAnalysis::checkNamedSenders() {
    QStringList anomalies;
    // With no callback, only the presence of the fields is checked.
    return scanSenders(anomalies, {}) && noSenderAnomalies(anomalies);
}

bool FileAnalysis::checkSendersByName() {
    SenderRegistry& senders = registry();
    // The distinct senders, recognised or not, each with its shipments.
    std::map<QString, std::set<QString>> recognised, unrecognised;
    // Caches the registry's answer for each name, so each distinct sender is asked once.
    QHash<QString, bool> known;
    QStringList anomalies;
    const bool read = scanSenders(anomalies, [&](const QString& sender, const QString&,
                                                 const ShipmentFileReader& reader, QStringList&) {
        auto k = known.constFind(sender);
        if (k == known.cend())
            k = known.insert(sender, senders.knowsSender(sender));
        (*k ? recognised : unrecognised)[sender].insert(
            reader.field(ShipmentFields::IdShipmentNoZelko).toString());
        return true;
    });
    if (!read || !noSenderAnomalies(anomalies))
        return false;

    // The fallback counts shipments per sender. A shipment shared by two senders counts twice: A
    // {1,2} and B {2} give 3.
    const auto inFile = [](const std::map<QString, std::set<QString>>& names) {
        qint64 n = 0;
        for (const auto& entry : names)
            n += qint64(entry.second.size());
        return n;
    };
    const auto namesOf = [](const std::map<QString, std::set<QString>>& names) {
        QStringList list;
        for (const auto& entry : names)
            list << entry.first;
        return list;
    };
    // The registry's counts are preferred. Counts from the file are used only when it returns
    // none.
    const SenderRegistry::Shipments shipments =
        senders.shipments(m_file.session, namesOf(recognised), namesOf(unrecognised))
            .value_or(SenderRegistry::Shipments{inFile(recognised), inFile(unrecognised)});
    memo(senderModeLine());
    memo(QStringLiteral("Nel file sono stati rilevati:"));
    memo(QStringLiteral("- %1 mittenti riconosciuti con %2 spedizioni collegate")
             .arg(Formats::count(qint64(recognised.size())), Formats::count(shipments.recognised)));
    memo(QStringLiteral("- %1 mittenti non riconosciuti con %2 spedizioni collegate")
             .arg(Formats::count(qint64(unrecognised.size())), Formats::count(shipments.unrecognised)));
    // Recognition is only reported. This mode passes whenever the file reads without anomalies.
    return true;
}

bool FileAnalysis::checkSendersByCode() {
    SenderRegistry& senders = registry();
    // The codes coded under another name (code, registry name, file's sender) and the codes
    // to code (code, first sender seen).
    struct Mismatch {
        QString code, registryName, sender;
    };
    std::vector<Mismatch> mismatches;
    QSet<QString> looked;
    QHash<QString, QString> firstSender;
    std::vector<SenderToCode> toCode;
    QStringList anomalies;
    const bool read = scanSenders(anomalies, [&](const QString& sender, const QString& code,
                                                 const ShipmentFileReader&, QStringList& found) {
        // A code is looked up in the registry only the first time it appears.
        if (!looked.contains(code)) {
            looked.insert(code);
            if (const auto name = senders.codedName(code)) {
                // A name mismatch is collected and does not stop the reading, so every mismatch is
                // listed.
                if (*name != sender)
                    mismatches.push_back({code, *name, sender});
            } else {
                firstSender.insert(code, sender);
                toCode.push_back({code, sender});
            }
        } else if (const auto first = firstSender.constFind(code);
                   first != firstSender.cend() && *first != sender) {
            found << QStringLiteral(
                         "Lo stesso SENDER_CODE [106] \"%1\" è stato usato per valori differenti di "
                         "SENDER [50] all'interno del file")
                         .arg(code);
            // Returning false stops the reading. The anomaly is reported through
            // noSenderAnomalies.
            return false;
        }
        return true;
    });
    if (!read || !noSenderAnomalies(anomalies))
        return false;

    if (!mismatches.empty()) {
        memo(senderModeLine());
        memo(QStringLiteral(
            "Nel file sono stati rilevati i seguenti mittenti codificati (in ZelkoDesk) con anomalie:"));
        for (const Mismatch& m : mismatches)
            memo(QStringLiteral("- SENDER_CODE [106] \"%1\" codificato con Rag. Soc. \"%2\", ma nel file è "
                                "stato rilevato SENDER [50] \"%3\"")
                     .arg(m.code, m.registryName, m.sender));
        return false;
    }
    // Codes to create are handed on only when the check passes, in the order first seen.
    m_findings.sendersToCode = std::move(toCode);
    return true;
}

} // namespace corvelane
