/*
 * Checks that the host warehouse path and the depositor are set, reads the depositor's carton-mark
 * prefix from the warehouse, then runs TRitornoReplicaComponent on the main and dispenser
 * archives. Every stop before the component runs goes through refuse, which warns and returns
 * Refused. Any exception from the component becomes Failed, carrying the database text when there
 * is one. A run touching no shipment is NoneReady; otherwise it is Updated with the count.
 */
#include "replica/PassaggioACrm.h"

#include "frame/Clock.h"
#include "frame/HostDatabases.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "replica/RitornoReplica.h"

#include <optional>

namespace corvelane {

PassaggioACrm::PassaggioACrm(TTabXForm& context, fb::Attachment& dispenser, Interaction& ui,
                             const Clock& clock)
    : m_context(context), m_dispenser(dispenser), m_ui(ui), m_clock(clock) {}

// The same text is shown as a warning and returned, with a shipment count of 0, so the caller and
// the user see one message.
PassaggioACrmResult PassaggioACrm::refuse(const QString& text) {
    m_ui.warning(text);
    return {PassaggioACrmResult::Outcome::Refused, 0, text};
}

PassaggioACrmResult PassaggioACrm::run() {
    using Outcome = PassaggioACrmResult::Outcome;
    const QString depositor = m_context.ValoreTabX(QStringLiteral("DepositanteDepotrix"), false).trimmed();
    if (HostDatabases(m_context).warehousePath().trimmed().isEmpty())
        return refuse(QStringLiteral("Archivio Depotrix non impostato"));
    if (depositor.isEmpty())
        return refuse(QStringLiteral("Depositante Depotrix non impostato"));

    // The host warehouse is the host product's: it is opened, never created.
    std::optional<QString> prefix;
    // The warehouse attachment and its read transaction live only in this block; only the prefix
    // leaves it. A database error here is reported as a connection failure, just like a failed
    // open.
    try {
        fb::Attachment warehouse;
        if (!HostDatabases(m_context).openWarehouse(warehouse))
            return refuse(QStringLiteral("Impossibile stabilire la connessione all'archivio Depotrix"));
        fb::Transaction read(warehouse);
        fb::Statement query(read, "SELECT SIGLASEGNACARTONE FROM CLIENTIDEP WHERE CODICE = :CODICE");
        query.set("CODICE", depositor);
        query.execute();
        // No row leaves prefix unset (depositor not found). A row with a blank SIGLASEGNACARTONE
        // gives an empty prefix, which is refused separately below.
        if (query.fetch())
            prefix = query.text(0).trimmed();
    } catch (const fb::Error&) {
        return refuse(QStringLiteral("Impossibile stabilire la connessione all'archivio Depotrix"));
    }
    if (!prefix)
        return refuse(QStringLiteral("Il depositante %1 non è stato trovato").arg(depositor));
    if (prefix->isEmpty())
        return refuse(
            QStringLiteral("Il depositante %1 non ha la sigla segna cartone assegnata").arg(depositor));

    PassaggioACrmResult result;
    try {
        TRitornoReplicaComponent::Settings settings;
        settings.company = m_context.GetNomeDitta();
        settings.depositor = depositor;
        settings.cartonMarkPrefix = *prefix;
        // Only a SorgenteBarcode setting of exactly "1" selects 1; any other value, or none,
        // selects 0.
        settings.barcodeSource =
            m_context.ValoreTabX(QStringLiteral("SorgenteBarcode"), false) == QLatin1String("1") ? 1 : 0;
        settings.userNumber = m_context.GetNumUser();
        settings.userName = m_context.GetNomeUser();
        TRitornoReplicaComponent component(m_context.IBDatabase1(), m_dispenser, settings, m_clock);
        result.shipments = component.run();
    } catch (const std::exception& e) {
        // An fb::Error's own text is preferred to what(). Other exceptions fall back to what(),
        // read as UTF-8.
        const auto* db = dynamic_cast<const fb::Error*>(&e);
        result.outcome = Outcome::Failed;
        result.message =
            QStringLiteral("Aggiornamento fallito\n") + (db ? db->text() : QString::fromUtf8(e.what()));
        m_ui.error(result.message);
        return result;
    }
    if (result.shipments == 0) {
        result.outcome = Outcome::NoneReady;
        result.message = QStringLiteral("Nessuna pratica da aggiornare");
        m_ui.warning(result.message);
        return result;
    }
    result.outcome = Outcome::Updated;
    result.message = QStringLiteral("Aggiornamento completato\nCoinvolte %1 pratiche").arg(result.shipments);
    m_ui.information(result.message);
    return result;
}

} // namespace corvelane
