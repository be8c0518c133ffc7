#pragma once

#include "intake/DepositorSettings.h"
#include "intake/Post2020Figures.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace corvelane {

class ShipmentFileReader;

// The consolidation of a post-2020 file (depositors whose STANDARDCORVELANE is "post2020"):
// the master figures of a shipment must be the same on all its lines, the per-carton figures
// present on all of its lines or on none, the totals must agree with the carton figures, and
// missing carton weights and volumes are derived from the shipment totals or from the
// depositor's tare figures. The writing stage stores the consolidated figures.
//
//     Post2020Consolidation consolidation(depositor);
//     const bool ok = consolidation.run(integratedFile, false);
//     for (const QString& line : consolidation.findings()) ui.memo(line);
//     findings.post2020 = consolidation.figures();
//
// Readings this code settles:
// - A total that is empty or 0 counts as not given (the integrated file writes a decimal 0 as
//   an empty field, so the two cannot be told apart there), and so does CRT_ON_PLT below 1.
// - A master figure that changes within a shipment, or a carton figure present on some of
//   its lines only, is reported once per shipment and field.
// - After the last line each numbered rule (the Requested Pairs presence rule, then per
//   shipment CRT_ON_PLT, requested pairs, pairs, quantities, weights, volumes) reports only
//   its first failing shipment; the others are not examined for that rule. Derivations still
//   run for every shipment.
// - Tares of a carton whose pairs are given come from the depositor's pair figures, all
//   three multiplied by its pairs: net weight PAIRXXNET, weight difference PAIRXXGROSS minus
//   PAIRXXNET, volume PAIRXXVOL. A carton without pairs takes the carton figures CRTXXNET,
//   CRTXXGROSS minus CRTXXNET and CRTXXVOL. Carton tares multiplied by a number of pairs
//   would weigh a carton of 12 pairs as 12 empty cartons.
// - Carton figures derived from a shipment total are the total divided by the total
//   quantity; a total quantity below 1 derives nothing (it is never divided by).
// - Derived weights keep 2 decimals, derived carton volumes 3 and shipment volumes 2, as
//   their columns do.
class Post2020Consolidation {
public:
    explicit Post2020Consolidation(const DepositorSettings& depositor);
    ~Post2020Consolidation();

    // Reads every non-empty line of `file` and applies the rules; true when the file passes.
    // A file that cannot be read fails with a finding saying so.
    bool run(const QString& file, bool skipFirstLine);

    // The same in steps: each line as read, then the rules after the last one.
    void add(const ShipmentFileReader& reader);
    bool finish();

    // The messages, in the order they arose.
    const QStringList& findings() const { return m_findings; }
    bool passed() const { return m_passed; }
    Post2020Figures& figures() { return m_figures; }
    const Post2020Figures& figures() const { return m_figures; }

private:
    struct Tracking;
    struct RuleReports;
    void fail(const QString& message);
    void applyRules();
    // One function per rule family, in the order applyRules runs them.
    void checkRequestedPairsPresence();
    void consolidateRequestedPairs(Post2020Shipment& shipment, RuleReports& reports);
    void consolidatePairs(Post2020Shipment& shipment, RuleReports& reports);
    void consolidateQuantities(Post2020Shipment& shipment, RuleReports& reports);
    void consolidateWeights(Post2020Shipment& shipment, RuleReports& reports);
    void consolidateVolumes(Post2020Shipment& shipment, RuleReports& reports);
    Decimal netTare(const Post2020Carton& carton) const;
    Decimal weightDifference(const Post2020Carton& carton) const;
    Decimal volumeTare(const Post2020Carton& carton) const;

    DepositorSettings m_depositor;
    Post2020Figures m_figures;
    // Per shipment, in the order of m_figures.shipments: what its first line fixed.
    std::vector<Tracking> m_tracking;
    QHash<qint64, std::size_t> m_index;
    QStringList m_findings;
    bool m_passed = true;
};

} // namespace corvelane
