/*
 * Reports the totals of one acquisition's writing: hasFailures tells whether anything failed, and
 * lines builds the summary memo, each count formatted by Formats::count after its label.
 */
#include "intake/AcquisitionSummary.h"

#include "frame/Formats.h"

namespace corvelane {

bool AcquisitionSummary::hasFailures() const {
    // A missing ordersAdded counts as a failure, while zero orders added does not.
    return shipmentsFailed > 0 || cartonsFailed > 0 || !ordersAdded || clientsFailed > 0 ||
           contactsFailed > 0;
}

QStringList AcquisitionSummary::lines() const {
    const auto total = [](const char* label, qint64 n) {
        return QString::fromUtf8(label) + Formats::count(n);
    };
    QStringList out{QStringLiteral("Terminata acquisizione file"),
                    QString(),
                    total("Totale spedizioni create: ", shipmentsCreated),
                    total("Totale spedizioni fallite: ", shipmentsFailed),
                    total("Totale dettagli colli aggiunti: ", cartonsAdded),
                    total("Totale dettagli colli falliti: ", cartonsFailed),
                    ordersAdded ? total("Totale dettagli ordini aggiunti: ", *ordersAdded)
                                : QStringLiteral("Aggiunta ordni: fallita"),
                    QString(),
                    total("Totale clienti acquisiti: ", clientsAcquired)};
    // The invoice-holder line appears only when there is at least one; every other total is
    // listed, zero included.
    if (invoiceHoldersAcquired > 0)
        out << total("Totale clienti intestatari acquisiti: ", invoiceHoldersAcquired);
    out << total("Totale province valorizzate: ", provincesFilled)
        << total("Totale clienti falliti: ", clientsFailed) << QString()
        << total("Totale contatti acquisiti: ", contactsAcquired)
        << total("Totale contatti falliti: ", contactsFailed);
    return out;
}

} // namespace corvelane
