/*
 * Runs three replica verbs: replica-preview, replica-assign and replica-import. parse turns
 * value-taking options into ReplicaFilters, plus --yes, --file-number and --mode where the verb
 * allows them. A ConsoleSession is opened, and ConsoleReplicaImport opens an ImportDaReplica from
 * the console; an open failure maps to 1 or 2. Then preview prints the filtered rows as
 * ';'-separated lines, assign sets a file number, and import writes the replica file. After the
 * import, step.finish runs with the return mode, and the acquisition's outcome, when there is one,
 * sets the exit status.
 */
#include "cli/ReplicaCommand.h"

#include "cli/CommandLineInteraction.h"
#include "cli/ConsoleSession.h"
#include "cli/ExitStatus.h"
#include "console/ConsoleReplicaImport.h"
#include "console/ImportConsole.h"
#include "frame/Formats.h"
#include "replica/ImportDaReplica.h"
#include "replica/ReplicaFileWriter.h"

#include <QDir>
#include <QFile>

#include <optional>

namespace corvelane {

namespace {

struct Options {
    ReplicaFilters filters;
    bool yes = false;
    // Only replica-assign reads this; when it is empty, the proposal is accepted.
    std::optional<QString> fileNumber; // replica-assign
    // Only replica-import accepts --mode, as one digit from 0 to 3.
    ReplicaReturnMode mode = ReplicaReturnMode::Standard;
    QString error;
};

// The whole file is read as UTF-8 text into memo. parse ignores the return value, and the error
// string set on failure is what stops its loop.
bool readList(const QString& path, QString& memo, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Impossibile leggere il file \"%1\": %2")
                    .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    memo = QString::fromUtf8(file.readAll());
    return true;
}

Options parse(const QString& verb, const QStringList& args) {
    Options o;
    ReplicaFilters& f = o.filters;
    const bool import = verb == QLatin1String("replica-import");
    const bool assign = verb == QLatin1String("replica-assign");
    // The loop stops at the first error.
    for (qsizetype i = 0; i < args.size() && o.error.isEmpty(); ++i) {
        const QString& arg = args[i];
        // --yes is a flag only for replica-import. The other verbs treat it as an option that
        // needs a value and then refuse it.
        if (import && arg == QLatin1String("--yes")) {
            o.yes = true;
            continue;
        }
        // Every other argument is read as a name followed by a value. A bare word therefore
        // consumes the next argument and ends in "Unknown option or value".
        if (i + 1 >= args.size()) {
            o.error = QStringLiteral("Unknown option or missing value for %1: %2").arg(verb, arg);
            break;
        }
        const QString value = args[++i];
        if (arg == QLatin1String("--number"))
            f.numeroFile = value;
        else if (arg == QLatin1String("--from"))
            f.dataInizio = value;
        else if (arg == QLatin1String("--to"))
            f.dataFine = value;
        else if (arg == QLatin1String("--delivery-note"))
            f.numeroBolla = value;
        else if (arg == QLatin1String("--consignee"))
            f.deliveryAddress = value;
        else if (arg == QLatin1String("--shipment"))
            f.shipmentNr = value;
        else if (arg == QLatin1String("--list"))
            f.numLista = value;
        else if (arg == QLatin1String("--grouping"))
            f.raggruppamento = value;
        else if (arg == QLatin1String("--read") && value == QLatin1String("new"))
            f.readFlag = ReplicaReadFlag::NotAcquired;
        else if (arg == QLatin1String("--read") && value == QLatin1String("done"))
            f.readFlag = ReplicaReadFlag::Acquired;
        else if (arg == QLatin1String("--read") && value == QLatin1String("all"))
            f.readFlag = ReplicaReadFlag::All;
        else if (arg == QLatin1String("--include"))
            readList(value, f.inclusioni, o.error);
        else if (arg == QLatin1String("--exclude"))
            readList(value, f.esclusioni, o.error);
        else if (assign && arg == QLatin1String("--file-number"))
            o.fileNumber = value;
        else if (import && arg == QLatin1String("--mode") && value.size() == 1 &&
                 value[0] >= QLatin1Char('0') && value[0] <= QLatin1Char('3'))
            o.mode = static_cast<ReplicaReturnMode>(value.toInt());
        else
            o.error = QStringLiteral("Unknown option or value for %1: %2 %3").arg(verb, arg, value);
    }
    // Only replica-import requires --number; preview and assign run with whatever filters are
    // given.
    if (o.error.isEmpty() && import && f.numeroFile.isEmpty())
        o.error = QStringLiteral("replica-import needs --number");
    return o;
}

// A missing connection is an error (2); any other failure to open is a refusal (1).
int openFailure(const ConsoleReplicaImportResult& result) {
    return result.outcome == ConsoleReplicaImportResult::Outcome::NoConnection ? kExitError : kExitRefused;
}

void print(std::FILE* out, const QString& line) {
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fputc('\n', out);
}

} // namespace

int runReplicaCommand(const QString& verb, const QStringList& args, int userNumber, std::FILE* out) {
    const Options options = parse(verb, args);
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(options.error));
        return kExitError;
    }
    CommandLineInteraction ui(options.yes, out);
    ConsoleSession session(ui, userNumber);
    if (!session.ready())
        return kExitError;
    ConsoleReplicaImport step(session.console());
    // When open gives nothing, step.result() says why.
    const std::unique_ptr<ImportDaReplica> replica = step.open(false);
    if (!replica)
        return openFailure(step.result());

    if (verb == QLatin1String("replica-preview")) {
        const ReplicaPreviewResult preview = replica->AggiornaAnteprima(options.filters);
        // Refused gives 1, and every other outcome except Shown gives 2.
        if (preview.outcome != ReplicaPreviewResult::Outcome::Shown)
            return preview.outcome == ReplicaPreviewResult::Outcome::Refused ? kExitRefused : kExitError;
        // The first line lists the aliases. Each row is cut or padded with empty values to the
        // alias count, and each value goes through ReplicaFileWriter::fileValue for its alias.
        const QStringList aliases = replica->aliases();
        print(out, aliases.join(QLatin1Char(';')));
        for (const QStringList& row : replica->rows()) {
            QStringList values;
            for (qsizetype i = 0; i < aliases.size(); ++i)
                values << ReplicaFileWriter::fileValue(aliases[i], i < row.size() ? row[i] : QString());
            print(out, values.join(QLatin1Char(';')));
        }
        // The totals go to standard error, so standard output holds only the header and the rows.
        print(stderr, QStringLiteral("Totale record: ") + Formats::count(preview.records));
        print(stderr, QStringLiteral("Totale spedizioni: ") + Formats::count(preview.shipments));
        return kExitDone;
    }

    if (verb == QLatin1String("replica-assign")) {
        // --file-number replaces whatever number is proposed; without it, the proposal is accepted
        // as it is. Example: with a proposal "120" and "--file-number 7", the answer is "7".
        const auto input = [&options](const QString& proposal) -> std::optional<QString> {
            return options.fileNumber.value_or(proposal);
        };
        using Outcome = ReplicaAssignResult::Outcome;
        switch (replica->ButtonAssegnaFileNumberClick(options.filters, input).outcome) {
        case Outcome::Assigned:
            return kExitDone;
        case Outcome::Refused:
        case Outcome::Cancelled:
            return kExitRefused;
        case Outcome::Failed:
            break;
        }
        return kExitError;
    }

    using Outcome = ReplicaImportResult::Outcome;
    const ReplicaImportResult written = replica->ButtonImportClick(options.filters);
    switch (written.outcome) {
    case Outcome::Written:
        break;
    case Outcome::Refused:
    case Outcome::Declined:
        return kExitRefused;
    case Outcome::Failed:
        return kExitError;
    }
    // The written path is printed and flushed before finish, so it reaches the output even when
    // the acquisition then fails.
    print(out, QDir::toNativeSeparators(written.path));
    std::fflush(out);
    // Once the file is written, any outcome of finish other than Acquired still ends with 0. When
    // the file was acquired, the acquisition's outcome decides the status.
    const ConsoleReplicaImportResult next = step.finish(*replica, options.mode);
    if (next.outcome == ConsoleReplicaImportResult::Outcome::Acquired)
        return exitStatus(next.acquisition.outcome);
    return kExitDone;
}

} // namespace corvelane
