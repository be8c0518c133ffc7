/*
 * Turns six warehouse verbs from the command line into step requests and runs them. Each entry
 * point first parses its options with the shared parse template, which handles --yes, "--" and the
 * FILE_NUMBER, and hands every other "--" option to a per-verb lambda. On a parse error it prints
 * the message and the usage on standard error and returns 2 before any session is opened. Next an
 * OperationVerb::Session is opened, and options that were not given take values saved in its
 * context through ValoreTabX. The filled Request and a new step object go to OperationVerb::run,
 * whose result is the exit status.
 */
#include "cli/OrderCommands.h"

#include "cli/CommandLineInteraction.h"
#include "cli/OperationVerb.h"
#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/HostContextFactory.h"
#include "frame/TabX.h"
#include "warehouse/AcquisizioneOrdini.h"
#include "warehouse/ConfermaOrdini.h"
#include "warehouse/CreaListaPrelievo.h"
#include "warehouse/PickingOrdini.h"
#include "warehouse/PosizionaPallet.h"
#include "warehouse/UscitaColli.h"
#include "warehouse/WarehouseSettings.h"

#include <cstdio>
#include <memory>
#include <optional>

namespace corvelane {

namespace {

// The status for options that cannot be understood and for a session that is not ready.
constexpr int kError = 2;

// Writes the message, a newline and then the usage text, which carries its own trailing newline,
// so callers can simply return the result.
int usageError(const QString& text, const char* usage) {
    std::fprintf(stderr, "%s\n%s", qPrintable(text), usage);
    return kError;
}

// The options of a step: --yes, the step's own (each consuming its value when it takes one),
// and one FILE_NUMBER.
struct Options {
    // Set by --yes and passed to the interaction.
    bool yes = false;
    // The single positional argument, left empty when the verb takes no FILE_NUMBER.
    QString fileNumber;
    // The first error met; parsing stops there, and an empty value means the options were
    // understood.
    QString error;
};

// Arguments not starting with "--" are positional, and after "--" every argument is, so a
// FILE_NUMBER such as "--7" can be given as "-- --7". The callback gets the whole list and the
// index by reference so it can consume a value by advancing i. It returns false for an option it
// does not handle. False with an error already set keeps the callback's message, and only false
// with no error becomes "Unknown option". Example: "--yes 42" gives yes and fileNumber "42", while
// "42 43" gives "One FILE_NUMBER is needed".
template <class Own> Options parse(const QStringList& options, const Own& own, bool fileNumber = true) {
    Options parsed;
    QStringList positional;
    bool positionalOnly = false;
    for (qsizetype i = 0; i < options.size() && parsed.error.isEmpty(); ++i) {
        const QString& option = options[i];
        if (positionalOnly || !option.startsWith(QLatin1String("--")))
            positional << option;
        else if (option == QLatin1String("--"))
            positionalOnly = true;
        else if (option == QLatin1String("--yes"))
            parsed.yes = true;
        else if (!own(options, i, parsed.error) && parsed.error.isEmpty())
            parsed.error = QStringLiteral("Unknown option: %1").arg(option);
    }
    // Verbs without a FILE_NUMBER (position-pallet) refuse any positional argument.
    if (parsed.error.isEmpty() && !fileNumber && !positional.isEmpty())
        parsed.error = QStringLiteral("Unexpected argument: %1").arg(positional[0]);
    if (parsed.error.isEmpty() && fileNumber && positional.size() != 1)
        parsed.error = QStringLiteral("One FILE_NUMBER is needed");
    // Reading positional[0] is reached only after the check above guaranteed exactly one element.
    if (parsed.error.isEmpty() && fileNumber)
        parsed.fileNumber = positional[0];
    return parsed;
}

using Session = OperationVerb::Session;

const char* const kImportUsage =
    "Usage: corvelane [--home DIR] --user N import-orders [--yes] [--order-date DD/MM/YYYY | --auto-date] "
    "FILE_NUMBER\n";
const char* const kPickingUsage =
    "Usage: corvelane [--home DIR] --user N virtual-picking [--yes] [--carton-code 0|1] FILE_NUMBER\n";

const char* const kPositionUsage =
    "Usage: corvelane [--home DIR] --user N position-pallet [--yes] [--pallet LABEL] [--location TEXT] "
    "[--floor F]\n";
const char* const kConfirmUsage = "Usage: corvelane [--home DIR] --user N confirm-orders [--yes] "
                                  "[--ref-mode 0|1|2|3] [--doc-number NUM] FILE_NUMBER\n";
const char* const kPickListsUsage = "Usage: corvelane [--home DIR] --user N create-pick-lists [--yes] "
                                    "[--exit | --no-exit] [--ship-date 0|1|2] FILE_NUMBER\n";
const char* const kExitUsage = "Usage: corvelane [--home DIR] --user N exit-parcels [--yes] FILE_NUMBER\n";

// An option that takes a value: the value, or an error when it is missing.
std::optional<QString> value(const QStringList& all, qsizetype& i, QString& error) {
    // A value-taking option at the end of the list is an error. Otherwise i is moved onto the
    // value so the parse loop skips it. The value is not checked, so "--pallet --yes" takes
    // "--yes" as the label.
    if (i + 1 >= all.size()) {
        error = QStringLiteral("%1 needs a value").arg(all[i]);
        return std::nullopt;
    }
    return all[++i];
}

// A choice among 0..count-1, or an error.
std::optional<int> choice(const QStringList& all, qsizetype& i, int count, QString& error) {
    // The option name is copied before value() advances i, so the error names the option rather
    // than its value.
    const QString option = all[i];
    const std::optional<QString> text = value(all, i, error);
    bool ok = false;
    const int index = text ? text->toInt(&ok) : -1;
    // The one-character test rejects forms toInt would accept, such as "01" or "+1". Example with
    // count 4: "3" gives 3, while "4" or a missing value gives "--ref-mode needs a number from 0
    // to 3". This replaces any message set by value().
    if (!ok || index < 0 || index >= count || text->size() != 1) {
        error = QStringLiteral("%1 needs a number from 0 to %2").arg(option).arg(count - 1);
        return std::nullopt;
    }
    return index;
}

// A saved radio index, 0 when it is not one of the `count` items.
int savedChoice(TTabXForm& context, const char* key, int count) {
    // Any saved value outside 0..count-1 falls back to the first item.
    const int index = WarehouseSettings::toInteger(context.ValoreTabX(QLatin1String(key), false));
    return index >= 0 && index < count ? index : 0;
}

// The command line's user, who gives the floor of a position once, when one was given.
class FloorAnswer : public CommandLineInteraction {
public:
    // Only askFields is replaced, and every other question keeps the base command-line behaviour.
    FloorAnswer(bool yes, std::optional<QString> floor)
        : CommandLineInteraction(yes), m_floor(std::move(floor)) {}
    std::optional<QStringList> askFields(const QString& title, const QString& text,
                                         const QStringList& labels) override {
        // Without --floor, every question goes to the base class.
        if (!m_floor)
            return CommandLineInteraction::askFields(title, text, labels);
        // Asked again: the given floor was refused, and nobody can type another.
        std::optional<QStringList> answer = QStringList{*m_floor};
        // After the first answer, later questions fall back to the base class, so a refused floor
        // is not offered forever.
        m_floor.reset();
        return answer;
    }

private:
    std::optional<QString> m_floor;
};

} // namespace

// The FILE_NUMBER is turned off, so this verb takes only options.
int runPositionPalletCommand(const QStringList& options, int userNumber) {
    std::optional<QString> pallet, location, floor;
    const Options parsed = parse(
        options,
        [&](const QStringList& all, qsizetype& i, QString& error) {
            // Maps the option to the optional it fills; any other option is reported as unknown by
            // parse.
            std::optional<QString>* target = all[i] == QLatin1String("--pallet")     ? &pallet
                                             : all[i] == QLatin1String("--location") ? &location
                                             : all[i] == QLatin1String("--floor")    ? &floor
                                                                                     : nullptr;
            if (!target)
                return false;
            *target = value(all, i, error);
            // value() has set the error when the option had no value.
            return error.isEmpty();
        },
        false);
    if (!parsed.error.isEmpty())
        return usageError(parsed.error, kPositionUsage);

    // The floor is not part of the request; it is given only as the answer to the step's question.
    FloorAnswer ui(parsed.yes, floor);
    Session session(ui, userNumber);
    if (!session.ready())
        return kError;
    TPosizionaPallet::Request request;
    // A given --pallet wins over the saved PalletIngresso. value_or evaluates its argument, so the
    // saved value is read in either case.
    request.palletLabel =
        pallet.value_or(session.context->ValoreTabX(QStringLiteral("PalletIngresso"), false));
    request.location =
        location.value_or(session.context->ValoreTabX(QStringLiteral("UbicazionePallet"), false));
    // The static_cast in the callback holds because the step handed to run is the TPosizionaPallet
    // created just here.
    return OperationVerb::run(
        ui, std::make_unique<TPosizionaPallet>(session.dataModule, ui, request),
        [](WarehouseOperation& step) { return static_cast<TPosizionaPallet&>(step).NormalizzaUbicazione(); });
}

// --ref-mode takes 0 to 3, and --doc-number takes any text. When --doc-number has no value, the
// error comes from value().
int runConfirmOrdersCommand(const QStringList& options, int userNumber) {
    std::optional<int> mode;
    QString documentNumber;
    const Options parsed = parse(options, [&](const QStringList& all, qsizetype& i, QString& error) {
        if (all[i] == QLatin1String("--ref-mode"))
            mode = choice(all, i, 4, error);
        else if (all[i] == QLatin1String("--doc-number"))
            documentNumber = value(all, i, error).value_or(QString());
        else
            return false;
        return error.isEmpty();
    });
    if (!parsed.error.isEmpty())
        return usageError(parsed.error, kConfirmUsage);

    CommandLineInteraction ui(parsed.yes);
    Session session(ui, userNumber);
    if (!session.ready())
        return kError;
    // The mode falls back to the saved DDTDepSuNumDoc, limited to 0..3. The document number stays
    // empty when it was not given.
    TConfermaOrdini::Request request{parsed.fileNumber, documentNumber,
                                     mode.value_or(savedChoice(*session.context, "DDTDepSuNumDoc", 4))};
    return OperationVerb::run(ui, std::make_unique<TConfermaOrdini>(session.dataModule, ui, request));
}

// exit stays empty unless --exit or --no-exit is given, so the saved setting can apply.
int runCreatePickListsCommand(const QStringList& options, int userNumber) {
    std::optional<bool> exit;
    std::optional<int> shipDate;
    const Options parsed = parse(options, [&](const QStringList& all, qsizetype& i, QString& error) {
        if (all[i] == QLatin1String("--exit") || all[i] == QLatin1String("--no-exit")) {
            const bool on = all[i] == QLatin1String("--exit");
            // Repeating the same flag is accepted, while mixing the two is an error.
            if (exit && *exit != on)
                error = QStringLiteral("--exit and --no-exit exclude each other");
            exit = on;
        } else if (all[i] == QLatin1String("--ship-date")) {
            shipDate = choice(all, i, 3, error);
        } else {
            return false;
        }
        return error.isEmpty();
    });
    if (!parsed.error.isEmpty())
        return usageError(parsed.error, kPickListsUsage);
    // exit == false holds only for an explicit --no-exit, because an empty optional never equals
    // false. "--no-exit --ship-date 0" is still accepted, since 0 assigns no date.
    if (exit == false && shipDate.value_or(0) != 0)
        return usageError(
            QStringLiteral("Without the exit no ship date is assigned: --ship-date needs --exit"),
            kPickListsUsage);

    CommandLineInteraction ui(parsed.yes);
    Session session(ui, userNumber);
    if (!session.ready())
        return kError;
    TTabXForm& context = *session.context;
    // Replica work always sends the parcels out, as the console's locked check box does.
    const bool replica =
        WarehouseSettings::toInteger(context.ValoreTabX(QStringLiteral("TipoLavCorveLane"), false)) ==
        WarehouseSettings::kReplicaWork;
    // Only an explicit --no-exit is refused in Replica work; without either flag, replica forces
    // the exit below.
    if (replica && exit == false)
        return usageError(
            QStringLiteral("In Replica work the parcels always go out: --no-exit is not allowed"),
            kPickListsUsage);
    TCreaListaPrelievo::Request request;
    request.fileNumber = parsed.fileNumber;
    // The order of precedence is Replica work, then the flag, then the saved GeneraUscita equal to
    // "1".
    request.exit = replica || exit.value_or(context.ValoreTabX(QStringLiteral("GeneraUscita"), false) ==
                                            QLatin1String("1"));
    // Without an exit the ship date is forced to 0. Example: with GeneraUscita saved as "0", no
    // flag and "--ship-date 2", the check above passes because exit is empty, and the date here
    // becomes 0. The saved AssDataSped is limited to 0..2.
    request.shipDate = request.exit ? shipDate.value_or(savedChoice(context, "AssDataSped", 3)) : 0;
    return OperationVerb::run(ui, std::make_unique<TCreaListaPrelievo>(session.dataModule, ui, request));
}

// The callback accepts nothing, so any option other than --yes is unknown.
int runExitParcelsCommand(const QStringList& options, int userNumber) {
    const Options parsed = parse(options, [](const QStringList&, qsizetype&, QString&) { return false; });
    if (!parsed.error.isEmpty())
        return usageError(parsed.error, kExitUsage);
    CommandLineInteraction ui(parsed.yes);
    Session session(ui, userNumber);
    if (!session.ready())
        return kError;
    return OperationVerb::run(
        ui, std::make_unique<TUscitaColli>(session.dataModule, ui, TUscitaColli::Request{parsed.fileNumber}));
}

// The date is resolved after the session opens because its defaults come from saved settings and
// the data module's clock.
int runImportOrdersCommand(const QStringList& options, int userNumber) {
    std::optional<QString> orderDate;
    bool automatic = false;
    const Options parsed = parse(options, [&](const QStringList& all, qsizetype& i, QString& error) {
        if (all[i] == QLatin1String("--auto-date")) {
            automatic = true;
        } else if (all[i] == QLatin1String("--order-date")) {
            // This returns false with its own message set, so parse keeps that message instead of
            // "Unknown option".
            if (i + 1 >= all.size()) {
                error = QStringLiteral("--order-date needs a date");
                return false;
            }
            orderDate = all[++i];
        } else {
            return false;
        }
        // The check runs after each option, so both orders of the two options are refused.
        if (automatic && orderDate)
            error = QStringLiteral("--order-date and --auto-date exclude each other");
        return error.isEmpty();
    });
    if (!parsed.error.isEmpty())
        return usageError(parsed.error, kImportUsage);

    CommandLineInteraction ui(parsed.yes);
    Session session(ui, userNumber);
    if (!session.ready())
        return kError;
    // orderDate starts empty and automaticDate takes the flag.
    TAcquisizioneOrdini::Request request{parsed.fileNumber, {}, automatic};
    // The saved DataOrdAuto is consulted only when neither date option was given.
    if (!automatic && !orderDate)
        request.automaticDate =
            session.context->ValoreTabX(QStringLiteral("DataOrdAuto"), false) == QLatin1String("1");
    // An explicit --order-date is passed as typed, without checking it here. Otherwise today's
    // date comes from the data module clock, formatted by Formats::date.
    if (!request.automaticDate)
        request.orderDate = orderDate.value_or(Formats::date(session.dataModule.clock().now().date()));
    return OperationVerb::run(ui, std::make_unique<TAcquisizioneOrdini>(session.dataModule, ui, request));
}

int runVirtualPickingCommand(const QStringList& options, int userNumber) {
    std::optional<int> cartonCode;
    const Options parsed = parse(options, [&](const QStringList& all, qsizetype& i, QString& error) {
        if (all[i] != QLatin1String("--carton-code"))
            return false;
        // A missing value becomes an empty string and fails the check below, which gives the
        // "--carton-code needs 0 or 1" message.
        const QString value = i + 1 < all.size() ? all[++i] : QString();
        if (value != QLatin1String("0") && value != QLatin1String("1")) {
            error = QStringLiteral("--carton-code needs 0 or 1");
            return false;
        }
        cartonCode = value.toInt();
        return true;
    });
    if (!parsed.error.isEmpty())
        return usageError(parsed.error, kPickingUsage);

    CommandLineInteraction ui(parsed.yes);
    Session session(ui, userNumber);
    if (!session.ready())
        return kError;
    if (!cartonCode) {
        const int saved = WarehouseSettings::toInteger(
            session.context->ValoreTabX(QStringLiteral("ModoGenCartone"), false));
        // The saved ModoGenCartone is kept only when it equals SignAndCounter; every other value,
        // including one that cannot be read, becomes SameAsParcel.
        cartonCode = saved == TPickingOrdini::SignAndCounter ? saved : int(TPickingOrdini::SameAsParcel);
    }
    return OperationVerb::run(
        ui, std::make_unique<TPickingOrdini>(session.dataModule, ui,
                                             TPickingOrdini::Request{parsed.fileNumber, *cartonCode}));
}

} // namespace corvelane
