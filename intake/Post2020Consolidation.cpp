#include "intake/Post2020Consolidation.h"

#include "frame/Formats.h"
#include "intake/ShipmentFields.h"
#include "intake/ShipmentFileReader.h"
#include "intake/ShipmentValue.h"

#include <algorithm>
#include <array>
#include <utility>

namespace corvelane {

namespace {

// The master figures that must be the same on every line of a shipment.
enum Master { CrtOnPlt, TotQty, TotWeight, TotVol, PairsMaster, TotalRequestedPairs, MasterCount };
constexpr std::array<int, MasterCount> kMasterPositions = {62, 31, 45, 46, 64, 74};
constexpr std::array<const char*, MasterCount> kMasterLabels = {
    "CRT_ON_PLT [62]",    "Tot. Q.ty shipment [31]", "TOT_WEIGHT_SHIPM [45]",
    "TOT_VOL_SHIPM [46]", "PAIRS MASTER [64]",       "TOTAL REQUESTED PAIRS [74]"};

// The carton figures that must be present on all lines of a shipment or on none.
enum Carton { Quantity, Pairs, RequestedPairs, NetWeight, GrossWeight, Volume, CartonCount };
constexpr std::array<int, CartonCount> kCartonPositions = {10, 60, 73, 75, 76, 77};
constexpr std::array<const char*, CartonCount> kCartonLabels = {
    "Quantity [10]",       "PAIRS_QTY [60]",        "REQUESTED PAIRS [73]",
    "CRT NET WEIGHT [75]", "CRT GROSS WEIGHT [76]", "CRT VOL [77]"};

// The rules checked after the last line; each reports its first failing shipment only.
enum Rule {
    RequestedPairsPresence,
    CrtOnPltRule,
    RequestedPairsTotal,
    PairsTotal,
    QuantityTotal,
    Weights,
    Volumes,
    RuleCount
};

constexpr int kWeightScale = 2;       // CRT_NET_WEIGHT, CRT_GROSS_WEIGHT, TOT_WEIGHT_SHIPM
constexpr int kCartonVolumeScale = 3; // CRT_VOL
constexpr int kTotalVolumeScale = 2;  // TOT_VOL_SHIPM

QString quoted(qint64 shipment) {
    return QStringLiteral("\"%1\"").arg(shipment);
}

// Shipment No [03] as the consolidation keys it: every "." removed, an integer, 0 otherwise.
qint64 shipmentKey(QStringView text) {
    QString digits = text.toString();
    digits.remove(QLatin1Char('.'));
    return Formats::toInteger(digits).value_or(0);
}

std::optional<qint64> integerField(const ShipmentFileReader& reader, int position) {
    const QStringView text = reader.field(position);
    if (text.isEmpty())
        return std::nullopt;
    const FieldValue value = ShipmentValue::read(ShipmentFields::at(position), text);
    if (const auto* number = std::get_if<qint64>(&value.value))
        return *number;
    return std::nullopt;
}

std::optional<Decimal> decimalField(const ShipmentFileReader& reader, int position) {
    const QStringView text = reader.field(position);
    if (text.isEmpty())
        return std::nullopt;
    return ShipmentValue::decimal(text, ShipmentFields::at(position).scale());
}

// A master figure as compared between lines: integers as decimals of scale 0.
std::optional<Decimal> masterValue(const ShipmentFileReader& reader, Master master) {
    const int position = kMasterPositions[master];
    if (ShipmentFields::at(position).kind == FieldKind::Decimal)
        return decimalField(reader, position);
    if (const auto value = integerField(reader, position))
        return Decimal(*value, 0);
    return std::nullopt;
}

bool given(const std::optional<qint64>& value) {
    return value && *value != 0;
}

bool given(const std::optional<Decimal>& value) {
    return value && !value->isZero();
}

// value / divisor with `scale` decimals, halves away from zero. The divisor is above 0.
Decimal dividedBy(const Decimal& value, qint64 divisor, int scale) {
    // One digit more than wanted, truncated, then rounded: the extra digit decides the half.
    const int work = std::max(value.scale, scale + 1);
    const Decimal widened = value.rescaled(work);
    Decimal quotient(widened.units / divisor, work);
    return quotient.rescaled(scale);
}

} // namespace

struct Post2020Consolidation::Tracking {
    std::array<std::optional<Decimal>, MasterCount> fixed;
    std::array<bool, MasterCount> reportedChange{};
    std::array<bool, CartonCount> present{};
    std::array<bool, CartonCount> reportedPresence{};
};

Post2020Consolidation::Post2020Consolidation(const DepositorSettings& depositor) : m_depositor(depositor) {}

Post2020Consolidation::~Post2020Consolidation() = default;

void Post2020Consolidation::fail(const QString& message) {
    m_findings << message;
    m_passed = false;
}

bool Post2020Consolidation::run(const QString& file, bool skipFirstLine) {
    ShipmentFileReader reader(file);
    if (!reader.open(skipFirstLine)) {
        fail(QStringLiteral("Impossibile leggere il file \"%1\": %2").arg(file, reader.errorString()));
        return false;
    }
    while (reader.next())
        add(reader);
    if (!reader.errorString().isEmpty()) {
        fail(QStringLiteral("Impossibile leggere il file \"%1\": %2").arg(file, reader.errorString()));
        return false;
    }
    return finish();
}

void Post2020Consolidation::add(const ShipmentFileReader& reader) {
    const qint64 key = shipmentKey(reader.field(ShipmentFields::ShipmentNo));
    auto found = m_index.constFind(key);
    const bool first = found == m_index.cend();
    if (first) {
        found = m_index.insert(key, m_figures.shipments.size());
        m_figures.shipments.emplace_back();
        m_tracking.emplace_back();
    }
    Post2020Shipment& shipment = m_figures.shipments[*found];
    Tracking& tracking = m_tracking[*found];

    std::array<std::optional<Decimal>, MasterCount> masters;
    for (int m = 0; m < MasterCount; ++m)
        masters[m] = masterValue(reader, Master(m));
    std::array<bool, CartonCount> present{};
    for (int c = 0; c < CartonCount; ++c)
        present[c] = !reader.field(kCartonPositions[c]).isEmpty();

    if (first) {
        shipment.shipmentNumber = key;
        tracking.fixed = masters;
        tracking.present = present;
        const auto integer = [](const std::optional<Decimal>& v) {
            return v ? std::optional<qint64>(v->units) : std::nullopt;
        };
        shipment.cartonsOnPallet = integer(masters[CrtOnPlt]);
        shipment.totalQuantity = integer(masters[TotQty]);
        shipment.totalWeight = masters[TotWeight];
        shipment.totalVolume = masters[TotVol];
        shipment.pairsMaster = integer(masters[PairsMaster]);
        shipment.totalRequestedPairs = integer(masters[TotalRequestedPairs]);
        shipment.hasQuantity = present[Quantity];
        shipment.hasPairs = present[Pairs];
        shipment.hasRequestedPairs = present[RequestedPairs];
        shipment.hasNetWeight = present[NetWeight];
        shipment.hasGrossWeight = present[GrossWeight];
        shipment.hasVolume = present[Volume];
    } else {
        for (int m = 0; m < MasterCount; ++m) {
            if (masters[m] != tracking.fixed[m] && !tracking.reportedChange[m]) {
                tracking.reportedChange[m] = true;
                fail(QStringLiteral(
                         "Il dato %1 non è omogeneo nelle sue varie ricorrenze a parità di Shipment No "
                         "[03] %2")
                         .arg(QLatin1String(kMasterLabels[m]), quoted(key)));
            }
        }
        for (int c = 0; c < CartonCount; ++c) {
            if (present[c] != tracking.present[c] && !tracking.reportedPresence[c]) {
                tracking.reportedPresence[c] = true;
                fail(QStringLiteral(
                         "Il dato %1 è valorizzato a volte sì e a volte no nelle sue varie ricorrenze "
                         "a parità di Shipment No [03] %2")
                         .arg(QLatin1String(kCartonLabels[c]), quoted(key)));
            }
        }
    }

    Post2020Carton carton;
    carton.quantity = integerField(reader, kCartonPositions[Quantity]);
    carton.pairs = integerField(reader, kCartonPositions[Pairs]);
    carton.requestedPairs = integerField(reader, kCartonPositions[RequestedPairs]);
    carton.netWeight = decimalField(reader, kCartonPositions[NetWeight]);
    carton.grossWeight = decimalField(reader, kCartonPositions[GrossWeight]);
    carton.volume = decimalField(reader, kCartonPositions[Volume]);
    shipment.cartons.push_back(carton);
}

bool Post2020Consolidation::finish() {
    applyRules();
    return m_passed;
}

// Each rule reports its first failing shipment only.
struct Post2020Consolidation::RuleReports {
    std::array<bool, RuleCount> reported{};

    // True the first time `rule` fails.
    bool first(Rule rule) { return !std::exchange(reported[rule], true); }
};

// The rules in the order their findings are written: the Requested Pairs presence over all
// shipments, then shipment by shipment its requested pairs, pairs, quantities, weights and
// volumes.
void Post2020Consolidation::applyRules() {
    checkRequestedPairsPresence();
    RuleReports reports;
    for (Post2020Shipment& s : m_figures.shipments) {
        consolidateRequestedPairs(s, reports);
        consolidatePairs(s, reports);
        consolidateQuantities(s, reports);
        consolidateWeights(s, reports);
        consolidateVolumes(s, reports);
    }
}

// Requested Pairs: the mode needs both figures on every shipment, without it neither may be
// there. The first shipment that fails is the only one reported.
void Post2020Consolidation::checkRequestedPairsPresence() {
    const bool requestedPairsMode = m_depositor.requestedPairs();
    for (const Post2020Shipment& s : m_figures.shipments) {
        const QString shipment = quoted(s.shipmentNumber);
        if (requestedPairsMode) {
            if (!given(s.totalRequestedPairs))
                return fail(
                    QStringLiteral("La modalità Requested Pairs è attiva ma TOTAL REQUESTED PAIRS [74] "
                                   "non è valorizzato per Shipment No [03] %1")
                        .arg(shipment));
            if (!s.hasRequestedPairs)
                return fail(
                    QStringLiteral("La modalità Requested Pairs è attiva ma REQUESTED PAIRS [73] non è "
                                   "valorizzato per Shipment No [03] %1")
                        .arg(shipment));
        } else {
            if (given(s.totalRequestedPairs))
                return fail(
                    QStringLiteral("La modalità Requested Pairs non è attiva ma TOTAL REQUESTED PAIRS "
                                   "[74] è valorizzato per Shipment No [03] %1")
                        .arg(shipment));
            if (s.hasRequestedPairs)
                return fail(
                    QStringLiteral("La modalità Requested Pairs non è attiva ma REQUESTED PAIRS [73] è "
                                   "valorizzato per Shipment No [03] %1")
                        .arg(shipment));
        }
    }
}

// CRT_ON_PLT and requested pairs: a shipment on pallets cannot be in Requested Pairs mode;
// off pallets the mode takes neither quantities nor a total quantity, and its total of
// requested pairs is their sum.
void Post2020Consolidation::consolidateRequestedPairs(Post2020Shipment& s, RuleReports& reports) {
    if (!m_depositor.requestedPairs())
        return;
    const QString shipment = quoted(s.shipmentNumber);
    const bool onPallet = s.cartonsOnPallet && *s.cartonsOnPallet >= 1;
    if (onPallet) {
        if (reports.first(CrtOnPltRule))
            fail(QStringLiteral("Modalità Requested Pairs attiva e dato CRT_ON_PLT [62] "
                                "presente per Shipment No [03] %1")
                     .arg(shipment));
        return;
    }
    if ((s.totalQuantity && *s.totalQuantity > 0) || s.hasQuantity) {
        if (reports.first(RequestedPairsTotal))
            fail(QStringLiteral("Modalità Requested Pairs attiva, dato CRT_ON_PLT [62] non presente mentre "
                                "sono valorizzati Quantity[10] o Tot. Q.ty shipment [31] per Shipment No "
                                "[03] %1")
                     .arg(shipment));
        return;
    }
    qint64 sum = 0;
    for (const Post2020Carton& c : s.cartons)
        sum += c.requestedPairs.value_or(0);
    if (!given(s.totalRequestedPairs))
        s.totalRequestedPairs = sum;
    else if (*s.totalRequestedPairs != sum && reports.first(RequestedPairsTotal))
        fail(QStringLiteral("Modalità Requested Pairs attiva, dato CRT_ON_PLT [62] non presente "
                            "mentre sono valorizzati Quantity[10] o Tot. Q.ty shipment [31], ma "
                            "TOTAL REQUESTED PAIRS [74] non coincide con la somma totale di "
                            "REQUESTED PAIRS [73] per Shipment No [03] %1")
                 .arg(shipment));
}

// Pairs: PAIRS MASTER is the sum of the pairs, when the cartons give them.
void Post2020Consolidation::consolidatePairs(Post2020Shipment& s, RuleReports& reports) {
    if (!s.hasPairs)
        return;
    qint64 sum = 0;
    for (const Post2020Carton& c : s.cartons)
        sum += c.pairs.value_or(0);
    if (!given(s.pairsMaster))
        s.pairsMaster = sum;
    else if (*s.pairsMaster != sum && reports.first(PairsTotal))
        fail(QStringLiteral("PAIRS MASTER [64] è valorizzato ma non coincide con la somma "
                            "totale di PAIRS_QTY [60] per Shipment No [03] %1")
                 .arg(quoted(s.shipmentNumber)));
}

// Quantities: the total is the sum of the quantities, a carton line always standing for at
// least one carton.
void Post2020Consolidation::consolidateQuantities(Post2020Shipment& s, RuleReports& reports) {
    qint64 sum = 0;
    for (const Post2020Carton& c : s.cartons)
        sum += std::max<qint64>(1, c.quantity.value_or(0));
    if (!given(s.totalQuantity))
        s.totalQuantity = sum;
    else if (*s.totalQuantity != sum && reports.first(QuantityTotal))
        fail(QStringLiteral("Tot. Q.ty shipment [31] è valorizzato ma non coincide con "
                            "la somma totale di Quantity [10] per Shipment No [03] %1")
                 .arg(quoted(s.shipmentNumber)));
}

// The tares of a carton: by its pairs when it has them, else by the carton.
Decimal Post2020Consolidation::netTare(const Post2020Carton& c) const {
    return c.pairs ? m_depositor.pairxxNet * *c.pairs : m_depositor.crtxxNet;
}

Decimal Post2020Consolidation::weightDifference(const Post2020Carton& c) const {
    return c.pairs ? (m_depositor.pairxxGross - m_depositor.pairxxNet) * *c.pairs
                   : m_depositor.crtxxGross - m_depositor.crtxxNet;
}

Decimal Post2020Consolidation::volumeTare(const Post2020Carton& c) const {
    return c.pairs ? m_depositor.pairxxVol * *c.pairs : m_depositor.crtxxVol;
}

// Weights: a given total bounds the gross weights (given, or derived from the net ones) or
// is shared out over the quantity; without it the cartons' weights, derived from the tares
// where missing, make the total.
void Post2020Consolidation::consolidateWeights(Post2020Shipment& s, RuleReports& reports) {
    const QString shipment = quoted(s.shipmentNumber);
    const qint64 totalQuantity = s.totalQuantity.value_or(0);
    if (!given(s.totalWeight)) {
        Decimal sum;
        for (Post2020Carton& c : s.cartons) {
            if (!s.hasGrossWeight) {
                if (!c.netWeight)
                    c.netWeight = netTare(c).rescaled(kWeightScale);
                c.grossWeight = (*c.netWeight + weightDifference(c)).rescaled(kWeightScale);
            }
            sum = sum + c.grossWeight.value_or(Decimal());
        }
        s.totalWeight = sum.rescaled(kWeightScale);
        return;
    }
    if (s.hasGrossWeight) {
        Decimal sum;
        for (const Post2020Carton& c : s.cartons)
            sum = sum + c.grossWeight.value_or(Decimal());
        if (sum > *s.totalWeight && reports.first(Weights))
            fail(QStringLiteral("La somma totale di CRT GROSS WEIGHT [76] è maggiore di "
                                "TOT_WEIGHT_SHIPM [45] per Shipment No [03] %1")
                     .arg(shipment));
    } else if (s.hasNetWeight) {
        Decimal sum;
        for (Post2020Carton& c : s.cartons) {
            c.grossWeight = (c.netWeight.value_or(Decimal()) + weightDifference(c)).rescaled(kWeightScale);
            sum = sum + *c.grossWeight;
        }
        if (sum > *s.totalWeight && reports.first(Weights))
            fail(QStringLiteral("CRT GROSS WEIGHT [76] non è valorizzato e la somma totale di "
                                "CRT NET WEIGHT [75]+XXDelTag è maggiore di TOT_WEIGHT_SHIPM "
                                "[45] per Shipment No [03] %1")
                     .arg(shipment));
    } else if (totalQuantity > 0) {
        for (Post2020Carton& c : s.cartons) {
            c.grossWeight = dividedBy(*s.totalWeight, totalQuantity, kWeightScale);
            c.netWeight = (*c.grossWeight - weightDifference(c)).rescaled(kWeightScale);
        }
    }
}

// Volumes: a given total may not exceed the cartons' volumes, or is shared out over the
// quantity; without it the cartons' volumes, from the tares where missing, make the total.
void Post2020Consolidation::consolidateVolumes(Post2020Shipment& s, RuleReports& reports) {
    const qint64 totalQuantity = s.totalQuantity.value_or(0);
    if (!given(s.totalVolume)) {
        Decimal sum;
        for (Post2020Carton& c : s.cartons) {
            if (!c.volume)
                c.volume = volumeTare(c).rescaled(kCartonVolumeScale);
            sum = sum + *c.volume;
        }
        s.totalVolume = sum.rescaled(kTotalVolumeScale);
        return;
    }
    if (s.hasVolume) {
        Decimal sum;
        for (const Post2020Carton& c : s.cartons)
            sum = sum + c.volume.value_or(Decimal());
        if (*s.totalVolume > sum && reports.first(Volumes))
            fail(QStringLiteral("TOT_VOL_SHIPM [46] è valorizzato ma è maggiore della somma "
                                "totale di CRT VOL [77] per Shipment No [03] %1")
                     .arg(quoted(s.shipmentNumber)));
    } else if (totalQuantity > 0) {
        for (Post2020Carton& c : s.cartons)
            c.volume = dividedBy(*s.totalVolume, totalQuantity, kCartonVolumeScale);
    }
}

} // namespace corvelane
