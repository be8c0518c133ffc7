#include "cli/OrderCommands.h"

#include "cli/CommandLineInteraction.h"
#include "cli/OperationVerb.h"
#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/HostContextFactory.h"
#include "frame/TabX.h"
#include "warehouse/AcquisizioneOrdini.h"
#include "warehouse/PickingOrdini.h"
#include "warehouse/WarehouseSettings.h"

#include <cstdio>
#include <memory>
#include <optional>

namespace corvelane {

namespace {

constexpr int kError = 2;

int usageError(const QString& text, const char* usage) {
    std::fprintf(stderr, "%s\n%s", qPrintable(text), usage);
    return kError;
}

// The options of a step: --yes, the step's own (each consuming its value when it takes one),
// and one FILE_NUMBER.
struct Options {
    bool yes = false;
    QString fileNumber;
    QString error;
};

template <class Own> Options parse(const QStringList& options, const Own& own) {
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
    if (parsed.error.isEmpty() && positional.size() != 1)
        parsed.error = QStringLiteral("One FILE_NUMBER is needed");
    if (parsed.error.isEmpty())
        parsed.fileNumber = positional[0];
    return parsed;
}

// The user's context and data module, as the quick transfer console has them.
struct Session {
    Session(Interaction& ui, int user) : context(createHostContext(ui, user, false)), dataModule(*context) {}
    bool ready() const { return context->IBDatabase1().isConnected(); }
    std::unique_ptr<TTabXForm> context;
    TDataModuleCorvelane dataModule;
};

const char* const kImportUsage =
    "Usage: corvelane [--home DIR] --user N import-orders [--yes] [--order-date DD/MM/YYYY | --auto-date] "
    "FILE_NUMBER\n";
const char* const kPickingUsage =
    "Usage: corvelane [--home DIR] --user N virtual-picking [--yes] [--carton-code 0|1] FILE_NUMBER\n";

} // namespace

int runImportOrdersCommand(const QStringList& options, int userNumber) {
    std::optional<QString> orderDate;
    bool automatic = false;
    const Options parsed = parse(options, [&](const QStringList& all, qsizetype& i, QString& error) {
        if (all[i] == QLatin1String("--auto-date")) {
            automatic = true;
        } else if (all[i] == QLatin1String("--order-date")) {
            if (i + 1 >= all.size()) {
                error = QStringLiteral("--order-date needs a date");
                return false;
            }
            orderDate = all[++i];
        } else {
            return false;
        }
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
    TAcquisizioneOrdini::Request request{parsed.fileNumber, {}, automatic};
    if (!automatic && !orderDate)
        request.automaticDate =
            session.context->ValoreTabX(QStringLiteral("DataOrdAuto"), false) == QLatin1String("1");
    if (!request.automaticDate)
        request.orderDate = orderDate.value_or(Formats::date(session.dataModule.clock().now().date()));
    return OperationVerb::run(ui, std::make_unique<TAcquisizioneOrdini>(session.dataModule, ui, request));
}

int runVirtualPickingCommand(const QStringList& options, int userNumber) {
    std::optional<int> cartonCode;
    const Options parsed = parse(options, [&](const QStringList& all, qsizetype& i, QString& error) {
        if (all[i] != QLatin1String("--carton-code"))
            return false;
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
        cartonCode = saved == TPickingOrdini::SignAndCounter ? saved : int(TPickingOrdini::SameAsParcel);
    }
    return OperationVerb::run(
        ui, std::make_unique<TPickingOrdini>(session.dataModule, ui,
                                             TPickingOrdini::Request{parsed.fileNumber, *cartonCode}));
}

} // namespace corvelane
