/*
 * Runs the sender registry's configuration check and the hand coding of a single subject outside
 * an acquisition. Each outcome is both returned and shown through Interaction. check reads the
 * depositor code from the settings, opens the warehouse database and reads the depositor. When the
 * depositor's sender mode needs the registry, check also has m_senders prepare it. code first
 * validates its request and runs check. Then, only for the mode coded by sender code, it looks the
 * code up in the registry and sends the subject for coding when the code is new.
 */
#include "services/SenderOperations.h"

#include "frame/HostDatabases.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "intake/DepositorSettings.h"
#include "platform/db/Attachment.h"
#include "services/TMittInfo.h"

#include <QFileInfo>

namespace corvelane {

SenderOperations::SenderOperations(TTabXForm& context, Interaction& ui, RestEndpoint endpoint)
    : m_context(context), m_ui(ui), m_senders(endpoint) {}

SenderCheckResult SenderOperations::check() {
    using Outcome = SenderCheckResult::Outcome;
    SenderCheckResult result;
    // Shows the warning, marks the result Refused with that text and returns it, so each early
    // exit is a single return.
    const auto refuse = [&](const QString& text) {
        m_ui.warning(text);
        result.outcome = Outcome::Refused;
        result.message = text;
        return result;
    };
    // Declared outside the try so its settings are still available when the sender mode is read
    // afterwards.
    DepositorSettings depositor;
    try {
        const QString code = m_context.ValoreTabX(QStringLiteral("DepositanteDepotrix"), false).trimmed();
        if (code.isEmpty())
            return refuse(QStringLiteral("Manca l'impostazione del depositante Depotrix"));
        HostDatabases databases(m_context);
        const QString warehousePath = databases.warehousePath();
        if (warehousePath.isEmpty())
            return refuse(QStringLiteral("Manca l'impostazione dell'archivio Depotrix"));
        // Testing for the file first gives a wrong path its own warning instead of a database
        // error.
        if (!QFileInfo::exists(warehousePath))
            return refuse(QStringLiteral("Attenzione: l'archivio Depotrix impostato non esiste"));
        fb::Attachment warehouse;
        // A failed open and a depositor that cannot be read both give the same warning naming the
        // code.
        if (!databases.openWarehouse(warehouse) || !depositor.read(warehouse, code))
            return refuse(
                QStringLiteral("Attenzione: il depositante Depotrix \"%1\" non ha la sigla segnacartone")
                    .arg(code));
    } catch (const std::exception& error) {
        // An exception leaves the outcome at its default, Failed, and the text is shown as an
        // error, not a warning.
        result.message = QString::fromUtf8(error.what());
        m_ui.error(result.message);
        return result;
    }
    result.mode = depositor.senderMode();
    // Modes that need no registry are Ready without the registry being touched.
    if (!needsSenderRegistry(result.mode)) {
        result.outcome = Outcome::Ready;
        return result;
    }
    try {
        // Errors while preparing are reported as configuration faults: Refused, with the mode's
        // name and the error text.
        m_senders.prepare(result.mode, depositor, m_context);
    } catch (const std::exception& error) {
        return refuse(
            QStringLiteral("Attenzione: il depositante Depotrix ha Modalità gestione Mittente impostata "
                           "su \"%1\" ma c'è un errore di configurazione\r\r%2")
                .arg(senderModeName(result.mode), QString::fromUtf8(error.what())));
    }
    result.outcome = Outcome::Ready;
    return result;
}

SubjectCodingOutcome SenderOperations::code(const SubjectCodingRequest& request) {
    using Outcome = SubjectCodingOutcome::Outcome;
    SubjectCodingOutcome outcome;
    const auto refuse = [&](const QString& text) {
        m_ui.warning(text);
        outcome.outcome = Outcome::Refused;
        outcome.message = text;
        return outcome;
    };
    // Both fields are required; a value of only spaces counts as empty.
    if (request.code.trimmed().isEmpty() || request.name.trimmed().isEmpty())
        return refuse(QStringLiteral("Indicare SENDER_CODE [106] e SENDER [50] del soggetto da codificare"));
    const SenderCheckResult ready = check();
    if (ready.outcome != SenderCheckResult::Outcome::Ready) {
        // check has already shown its message, so it is only carried over. Failed stays Failed and
        // any other non-Ready outcome becomes Refused.
        outcome.outcome =
            ready.outcome == SenderCheckResult::Outcome::Failed ? Outcome::Failed : Outcome::Refused;
        outcome.message = ready.message;
        return outcome;
    }
    // Only the mode coded by sender code codes subjects; every other mode is refused with its
    // name.
    if (ready.mode != SenderMode::CodedBySenderCode)
        return refuse(QStringLiteral("Il depositante ha la Modalità gestione Mittente impostata sull'opzione "
                                     "\"%1\": i soggetti non vengono codificati")
                          .arg(senderModeName(ready.mode)));
    try {
        // A code already in the registry is never sent again. Under another name it is refused;
        // under the same name it is noted in the memo and reported AlreadyCoded.
        if (const auto stored = m_senders.codedName(request.code)) {
            if (*stored != request.name)
                return refuse(QStringLiteral("SENDER_CODE [106] \"%1\" è già codificato con Rag. Soc. \"%2\"")
                                  .arg(request.code, *stored));
            m_ui.memo(QStringLiteral("SENDER_CODE [106] \"%1\" è già codificato con Rag. Soc. \"%2\"")
                          .arg(request.code, *stored));
            outcome.outcome = Outcome::AlreadyCoded;
            return outcome;
        }
    } catch (const std::exception& error) {
        // A registry lookup error keeps the default outcome, Failed.
        outcome.message = QString::fromUtf8(error.what());
        m_ui.error(outcome.message);
        return outcome;
    }
    TMittInfoList senders;
    // The one subject goes into a list because codeSubjects works on lists; the result is Coded
    // only if allCoded holds.
    senders.add({request.code, request.name, request.name});
    outcome.outcome = m_senders.codeSubjects(senders, m_ui).allCoded() ? Outcome::Coded : Outcome::Failed;
    return outcome;
}

} // namespace corvelane
