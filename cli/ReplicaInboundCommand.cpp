/*
 * Runs "replica-inbound". After parsing its options it builds a host context for the user, stages
 * the new receipts and starts an inbound session. Without --acquire it prints the session's
 * documents. With --acquire it selects documents in the session, either all of them or by
 * progressive number, and the session's acquisition gives the exit status. Questions and messages
 * go to standard error through the interaction, which leaves `out` for the list alone.
 */
#include "cli/ReplicaInboundCommand.h"

#include "cli/CommandLineInteraction.h"
#include "cli/ExitStatus.h"
#include "frame/DataModule.h"
#include "frame/HostContextFactory.h"
#include "frame/TabX.h"
#include "platform/db/Attachment.h"
#include "replica/inbound/EntrateReplicaSession.h"
#include "replica/inbound/EntrateReplicaStaging.h"

#include <QSet>

namespace corvelane {

namespace {

void print(std::FILE* out, const QString& line) {
    std::fprintf(out, "%s\n", line.toUtf8().constData());
}

} // namespace

int runReplicaInboundCommand(const QStringList& options, int userNumber, std::FILE* out) {
    bool yes = false;
    bool acquire = false;
    QString which;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString& option = options[i];
        if (option == QLatin1String("--yes"))
            yes = true;
        else if (option == QLatin1String("--list"))
            acquire = false;
        else if (option == QLatin1String("--acquire") && i + 1 < options.size()) {
            // The last of --list and --acquire wins, so "--acquire 3 --list" only lists. An
            // --acquire with no value after it is reported as an unknown option.
            acquire = true;
            which = options[++i];
        } else {
            std::fprintf(stderr, "Unknown option for replica-inbound: %s\n", qPrintable(option));
            return kExitError;
        }
    }
    QList<int> chosen;
    // The numbers are checked before any database work. Example: "2, 5" gives [2, 5] after
    // trimming, while "0", "x" or an empty part stops the command with status 2.
    if (acquire && which != QLatin1String("all")) {
        for (const QString& part : which.split(QLatin1Char(','))) {
            bool ok = false;
            const int progressivo = part.trimmed().toInt(&ok);
            if (!ok || progressivo <= 0) {
                std::fprintf(stderr, "--acquire takes all or progressive numbers: %s\n", qPrintable(which));
                return kExitError;
            }
            chosen << progressivo;
        }
    }

    // Standard output carries the list only; the memo and the messages go to standard error.
    CommandLineInteraction ui(yes, stderr, stderr);
    const std::unique_ptr<TTabXForm> context = createHostContext(ui, userNumber, true);
    if (!context->IBDatabase1().isConnected())
        return kExitError;
    TDataModuleCorvelane dataModule(*context);

    // Only a failed staging stops the command; when the staging question is answered No, the run
    // still goes on to the session.
    if (EntrateReplicaStaging(dataModule, ui).run().outcome == EntrateStagingResult::Outcome::Failed)
        return kExitError;

    EntrateReplicaSession session(dataModule, ui);
    if (!session.start())
        return kExitError;

    // Each document prints one line, followed by one indented line for each carton that has an
    // error; cartons without an error print nothing.
    if (!acquire) {
        for (const TEntrata& d : session.documents()) {
            const TEntrataMaster& m = d.master;
            print(out, QStringLiteral("%1;%2;%3;%4;%5")
                           .arg(QString::number(m.progressivo), m.rptInNr, entrataDay(m.rptInDate),
                                QString::number(m.S), m.errore));
            for (const TEntrataDetail& c : d.details)
                if (!c.errore.isEmpty())
                    print(out, QStringLiteral("  %1;%2").arg(c.bcZelko, c.errore));
        }
        return kExitDone;
    }

    if (which == QLatin1String("all")) {
        session.selectAll();
        // Nothing waiting to be acquired is nothing to do, not a refusal.
        if (session.selection().isEmpty())
            return kExitDone;
    } else {
        // Starting from an empty selection, only the listed documents end up selected. The
        // isSelected check keeps a repeated number from toggling its document off again, so "3,3"
        // selects document 3 once.
        session.deselectAll();
        for (const int progressivo : chosen) {
            const TEntrata* d = session.document(progressivo);
            // An unknown progressive number stops the command with status 2, and a document in
            // error stops it with status 1. In both cases nothing is acquired, not even the
            // numbers selected before it.
            if (!d) {
                std::fprintf(stderr, "No inbound document %d\n", progressivo);
                return kExitError;
            }
            if (d->inError()) {
                session.toggle(progressivo); // "Entrata non selezionabile"
                return kExitRefused;
            }
            if (!session.isSelected(progressivo))
                session.toggle(progressivo);
        }
    }
    using Outcome = EntrateAcquisitionResult::Outcome;
    // Done gives 0, NotAllowed and Declined give 1, and Failed or any other value gives 2.
    switch (session.acquire().outcome) {
    case Outcome::Done:
        return kExitDone;
    case Outcome::NotAllowed:
    case Outcome::Declined:
        return kExitRefused;
    case Outcome::Failed:
        break;
    }
    return kExitError;
}

} // namespace corvelane
