/*
 * Parses the options of the two entry commands and runs them on a user's session. An argument not
 * starting with "--" is positional, and "--" makes every later argument positional. Exactly one
 * positional, the file number, is required. Bad options print a message to standard error and
 * return 2 before any session opens. Otherwise the step's outcome becomes the exit status through
 * OperationVerb::exitStatus.
 */
#include "cli/EntryCommands.h"

#include "cli/CommandLineInteraction.h"
#include "cli/ExitStatus.h"
#include "cli/OperationVerb.h"
#include "frame/DataModule.h"
#include "frame/HostContextFactory.h"
#include "frame/TabX.h"
#include "warehouse/EntrySteps.h"

#include <cstdio>
#include <memory>

namespace corvelane {

namespace {

using Session = OperationVerb::Session;

// Returns kExitError (2), so callers can return its value directly after printing.
int usage(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    return kExitError;
}

} // namespace

int runImportProductsCommand(const QStringList& options, int userNumber) {
    bool yes = false, force = false, positionalOnly = false;
    QStringList positional;
    for (const QString& arg : options) {
        // Only the "--" prefix marks an option, so "-x" counts as positional; after "--" even
        // "--yes" is taken as positional.
        if (positionalOnly || !arg.startsWith(QLatin1String("--")))
            positional << arg;
        else if (arg == QLatin1String("--"))
            positionalOnly = true;
        else if (arg == QLatin1String("--yes"))
            yes = true;
        else if (arg == QLatin1String("--force"))
            force = true;
        else
            return usage(qPrintable(QStringLiteral("Unknown option for import-products: ") + arg));
    }
    // Zero or several file numbers are rejected, e.g. "import-products 12 13" exits with 2.
    if (positional.size() != 1)
        return usage("import-products needs one FILE_NUMBER");
    CommandLineInteraction ui(yes);
    Session session(ui, userNumber);
    if (!session.ready())
        return kExitError;
    TAcquisizioneProdCol::Request request;
    request.fileNumber = positional[0];
    request.forceUpdate = force;
    return OperationVerb::exitStatus(EntrySteps::importProducts(session.dataModule, ui, request).outcome);
}

int runEnterParcelsCommand(const QStringList& options, int userNumber) {
    bool yes = false, positionalOnly = false;
    std::optional<QString> sample, pallet, number, date, arrival, truck;
    bool autoNumber = false, autoDate = false;
    QStringList positional;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString& arg = options[i];
        // Takes the next argument as the value by advancing i, so "--pallet --x" stores "--x".
        // When the option is the last argument it returns false.
        auto value = [&](std::optional<QString>& into) {
            if (i + 1 >= options.size())
                return false;
            into = options[++i];
            return true;
        };
        bool ok = true;
        if (positionalOnly || !arg.startsWith(QLatin1String("--")))
            positional << arg;
        else if (arg == QLatin1String("--"))
            positionalOnly = true;
        else if (arg == QLatin1String("--yes"))
            yes = true;
        else if (arg == QLatin1String("--auto-number"))
            autoNumber = true;
        else if (arg == QLatin1String("--auto-date"))
            autoDate = true;
        else if (arg == QLatin1String("--sample-doc"))
            ok = value(sample);
        else if (arg == QLatin1String("--pallet"))
            ok = value(pallet);
        else if (arg == QLatin1String("--doc-number"))
            ok = value(number);
        else if (arg == QLatin1String("--doc-date"))
            ok = value(date);
        else if (arg == QLatin1String("--arrival-date"))
            ok = value(arrival);
        else if (arg == QLatin1String("--truck-ref"))
            ok = value(truck);
        else
            return usage(qPrintable(QStringLiteral("Unknown option for enter-parcels: ") + arg));
        // A valued option given last, e.g. "enter-parcels 7 --truck-ref", ends here with status 2.
        if (!ok)
            return usage(qPrintable(arg + QStringLiteral(" needs a value")));
    }
    if (positional.size() != 1)
        return usage("enter-parcels needs one FILE_NUMBER");
    // These exclusion checks run after the whole list is read, so the order of the options does
    // not matter.
    if (number && autoNumber)
        return usage("--doc-number and --auto-number exclude each other");
    if (date && autoDate)
        return usage("--doc-date and --auto-date exclude each other");

    CommandLineInteraction ui(yes);
    Session session(ui, userNumber);
    if (!session.ready())
        return kExitError;
    // The console's saved inputs, overridden for this run by the options.
    TIngressoColli::Request request = EntrySteps::savedParcelEntry(session.dataModule, positional[0]);
    if (sample)
        request.sampleDocument = *sample;
    if (pallet)
        request.palletLabel = *pallet;
    // An explicit document number turns automatic numbering off for this run and --auto-number
    // turns it on; both can't be given, so when neither is given the saved choice stays. Dates
    // follow the same rule below.
    if (number) {
        request.documentNumber = *number;
        request.automaticNumber = false;
    }
    if (autoNumber)
        request.automaticNumber = true;
    if (date) {
        request.documentDate = *date;
        request.automaticDates = false;
    }
    if (autoDate)
        request.automaticDates = true;
    if (arrival)
        request.arrivalDate = *arrival;
    if (truck)
        request.truckReference = *truck;
    const EntrySteps::ParcelEntryResult entry = EntrySteps::enterParcels(session.dataModule, ui, request);
    // The warning is printed whatever the outcome and does not change the exit status.
    if (entry.truckWarning)
        std::fprintf(stderr, "%s\n", TIngressoColli::kTruckWarning);
    return OperationVerb::exitStatus(entry.result.outcome);
}

} // namespace corvelane
