// corvelane: the module's work without windows, for scheduled runs and scripts.

#include "app/CorvelaneWiring.h"
#include "cli/CommandLineInteraction.h"
#include "cli/ConsoleSession.h"
#include "cli/ExitCommands.h"
#include "cli/EntryCommands.h"
#include "cli/ExitStatus.h"
#include "cli/ExportCommand.h"
#include "cli/OrbitransitCommand.h"
#include "cli/QuerciaCommand.h"
#include "cli/ReplicaCommand.h"
#include "cli/ReplicaHistoryCommands.h"
#include "cli/ReplicaInboundCommand.h"
#include "cli/SendersCommand.h"
#include "cli/OrderCommands.h"
#include "cli/PdfCommands.h"
#include "cli/SettingsCommand.h"
#include "cli/StockCommand.h"
#include "console/ImportConsole.h"
#include "frame/DataModule.h"
#include "frame/FileNumberQuery.h"
#include "frame/Formats.h"
#include "frame/HostContextFactory.h"
#include "frame/TabX.h"
#include "host/demo/DemoInstallation.h"
#include "intake/AcquisitionCancellation.h"
#include "intake/ProvinceRegularisation.h"
#include "platform/db/Error.h"
#include "platform/print/PrintServer.h"
#include "replica/DepotImport.h"
#include "replica/DepotTransfer.h"
#include "warehouse/BarcodeAssignment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

using namespace corvelane;

namespace {

// Local aliases of the shared exit statuses, so the commands in this file report 0, 1 and 2 the
// same way as the command modules they call.
constexpr int kDone = kExitDone;
constexpr int kRefused = kExitRefused;
constexpr int kError = kExitError;

// The help text. --help prints it whole, and most argument errors append it on standard error.
// Each entry describes the exit statuses its command returns.
const char* kUsage =
    "Usage: corvelane [--home DIR] [--user N] COMMAND [options]\n"
    "\n"
    "Commands:\n"
    "  init-demo      create (or bring up to date) the demo installation in the home folder, the same\n"
    "                 installation as the host program's --demo\n"
    "  acquire [--yes] [--excel] [--skip-first-line | --no-skip-first-line] FILE\n"
    "                 acquire a shipment file as the import console's \"Acquisisci\" does (needs --user);\n"
    "                 without --yes every question is answered No; --excel reads an .xls, .xlsx or .ods\n"
    "                 workbook; the skip options override the user's \"Salta prima riga\" for this run\n"
    "                 only. Exit status 0 when the file was acquired, also when some shipments were\n"
    "                 discarded: the summary's \"Totale spedizioni fallite\" tells how many\n"
    "  cancel [--yes] FILE_NUMBER\n"
    "                 cancel the acquisition of a file: its shipments, cartons, orders, snapshots,\n"
    "                 contacts, the customers no other file uses and its pallets (needs --user;\n"
    "                 without --yes the confirmation is answered No)\n"
    "  regularise-provinces\n"
    "                 fill the missing provinces of customers and shipments from postal codes and\n"
    "                 cities, then strip provinces in brackets from cities (needs --user)\n"
    "  files [--mode 0|1|2]\n"
    "                 the acquired File Numbers the file-number picker lists, one\n"
    "                 \"FILE_NUMBER;DATE\" line each: mode 0 every file (default), 1 files whose\n"
    "                 parcel products are not yet in the warehouse, 2 files not yet qualified\n"
    "                 (needs --user)\n"
    "  settings list | get KEY | set KEY VALUE\n"
    "                 the keys of the settings form (needs --user): list shows every key with its\n"
    "                 value, passwords of connection strings masked; set checks the value by the\n"
    "                 key's kind (flags \"1\" or \"0\", choices their item number, lines an existing\n"
    "                 LINCON code) and saves it as the form's \"Ok\" does. VALUE \"-\" reads the value\n"
    "                 from standard input (the whole input for long texts): a connection string with\n"
    "                 a password is only taken that way. ControlloFratelliLista asks for the user's\n"
    "                 password on standard input. Exit status 0 saved, 1 refused, 2 error\n"
    "  senders check | code CODE NAME\n"
    "                 the sender registry of the ZelkoDesk archive (needs --user). check prepares it\n"
    "                 for the depositor's \"Modalità gestione Mittente\" as the acquisition does and\n"
    "                 prints the mode's name: exit status 0 ready, 1 with the configuration warning.\n"
    "                 code codes one subject (SENDER_CODE, SENDER) through the ZelkoDesk REST server,\n"
    "                 to redo a coding that failed after an acquisition: exit status 0 coded (or\n"
    "                 already coded under that name), 1 refused, 2 failed\n"
    "  orbitransit-export [--yes] FILE\n"
    "                 export the shipments waiting for Orbitransit to FILE and its picking file,\n"
    "                 with their contacts and statuses (needs --user; without --yes the question is\n"
    "                 answered No). Prints the two paths; exit status 0 exported, 1 nothing to\n"
    "                 export or declined, 2 error\n"
    "  depot-import [--yes] FILE\n"
    "                 check an external depot's stock report against the depot cartons and, told\n"
    "                 Yes, record its new cartons and exits, as \"Importa\" of \"Acq. da deposito est.\"\n"
    "                 does (needs --user; without --yes the question is answered No). Exit status 0\n"
    "                 after \"Import completato\", 1 declined, 2 when the host warehouse database\n"
    "                 (ArchivioLog) cannot be read or another error stopped it\n"
    "  depot-transfer\n"
    "                 turn the recorded depot entries and exits into shipments, as \"Riversa da\n"
    "                 STO_COLLI_VIRT a CORVELANE\" does (needs --user). Exit status 0 when done or\n"
    "                 with nothing new, 1 refused (a product code over 15 characters), 2 an error\n"
    "  assign-barcodes [--yes]\n"
    "                 give every carton without barcode the depositor's carton sign and a number of\n"
    "                 the warehouse's parcel counter, and log the range for the export, as \"Metti\n"
    "                 barcode Zelko dove manca\" does (needs --user; without --yes the question is\n"
    "                 answered No). Exit status 0 after \"Generati i barcode ...\", 1 for a warning or\n"
    "                 a declined question, 2 for errors\n"
    "  load-stock-file [--yes] FILE\n"
    "                 load a warehouse file into the stock table, as \"Acquisisci\" of the console's\n"
    "                 section \"Magazzino\" does (needs --user; without --yes the question is answered\n"
    "                 No). Exit status 0 when the file was read to its end, also when some rows\n"
    "                 failed: \"Totale record falliti\" tells how many\n"
    "  write-stock-file --document CODE FILE\n"
    "                 write the warehouse file of the inbound document CODE (DOCSOL) of the host\n"
    "                 databases, as \"OK\" of \"Ottieni da Depotrix\" does, and print its path (needs\n"
    "                 --user). Exit status 0 written, 1 no such document, 2 error\n"
    "  copy-rs-parcels [--yes]\n"
    "                 copy the host parcels in status \"RS\" into the stock table, as \"Ottieni RS da\n"
    "                 Depotrix\" does; parcels already there are left alone (needs --user; without\n"
    "                 --yes the question is answered No). Exit status 0 done, 1 nothing found, not\n"
    "                 configured or declined, 2 error\n"
    "  qualify-exit [--yes] FILE_NUMBER\n"
    "                 class every live shipment of a file as PLT, SA, PLT-SA or BRT into SHIPM_TYPE,\n"
    "                 as \"Qualificazione Exit\" of the quick transfer console does (needs --user)\n"
    "  provisional-valuation [--yes] FILE_NUMBER\n"
    "                 fill the shipments' missing total weight and volume from their cartons, as\n"
    "                 \"Valorizz. provvisoria\" does (needs --user); exit status 1 also when nothing\n"
    "                 is missing or cartons lack the figures, 2 for \"Elaborazione interrotta\"\n"
    "  import-special-parcels [--yes] FILE_NUMBER\n"
    "                 copy the cartons of qualified or pallet shipments into the dispenser archive's\n"
    "                 COLLISPECIALI, as \"Import colli speciali\" does (needs --user). These three\n"
    "                 answer their question No without --yes; exit status 0 done, 1 refused or\n"
    "                 declined, 2 for errors (also after rows were written with some failing)\n"
    "  pdf-pairing [--yes] [--keep-existing] [--no-single] FILE_NUMBER\n"
    "                 join each shipment's delivery-note and packing-list PDFs of the double-PDF\n"
    "                 folder into one PDF of the packing-list folder, named after its Extra Ref. Ord.,\n"
    "                 as \"Unione doppi PDF\" does with the host warehouse database's configuration\n"
    "                 (needs --user). --yes answers every question Yes (without it, No);\n"
    "                 --keep-existing answers No to overwriting a PDF already there, --no-single to\n"
    "                 taking one file alone. Exit status 0 done (each shipment's fate is in the\n"
    "                 summary), 1 refused, declined or not configured, 2 error\n"
    "  pdf-merge IN1 IN2 OUT\n"
    "                 merge two PDFs into OUT with the configured tool (PDFill or QPDF, local or\n"
    "                 REST) as the pairing does (needs --user): exit status 0 merged, 2 with the\n"
    "                 message\n"
    "  print-job JOB.xml\n"
    "                 render an XML print job file (one kept after a failed print, or a layout\n"
    "                 author's) as the module's print server does: exit status 0 when its output\n"
    "                 was written, 2 otherwise, with the message on standard error\n"
    "  export [--yes] [--from BARCODE --to BARCODE | --log ID] [--dir DIR] [--name NAME] [--excel]\n"
    "         [--text-only | --labels-only] [--no-split-text] [--no-split-labels]\n"
    "                 export the cartons of a barcode range as the import console's \"Export Corvelane\"\n"
    "                 does (needs --user): text files (CSV, or Excel workbooks with --excel) and PDF\n"
    "                 labels, split by Extra Ref. Ord. unless told otherwise. The range is the newest of\n"
    "                 the barcode log, or the log row ID, or --from/--to; the folder is the user's\n"
    "                 \"Directory destinazione\" unless --dir names one (not stored). Each file written\n"
    "                 goes to standard output, one path a line; exit status 0 after \"Export generato\",\n"
    "                 1 for a warning or a declined question, 2 for errors\n"
    "  import-products [--yes] [--force] FILE_NUMBER\n"
    "                 create or update the parcel products of an acquired file in the warehouse, as\n"
    "                 the quick transfer console's \"Import prodotti collo\" does (needs --user);\n"
    "                 --force updates products already present (\"Forza aggiornamento barcode già\n"
    "                 acquisiti\"); without --yes the question is answered No\n"
    "  enter-parcels [--yes] [--sample-doc CODE] [--pallet LABEL] [--doc-number NUM | --auto-number]\n"
    "                [--doc-date DD/MM/YYYY | --auto-date] [--arrival-date DD/MM/YYYY] [--truck-ref TEXT]\n"
    "                FILE_NUMBER\n"
    "                 enter the cartons of an acquired file on inbound documents copied from the\n"
    "                 sample document, as \"Crea doc. in. + In. colli\" does (needs --user). The\n"
    "                 inputs default to those the quick transfer console saved (sample document,\n"
    "                 entry pallet, automatic numbering and dates; today's date); the options\n"
    "                 override them for this run only. The truck-reference warning goes to\n"
    "                 standard error\n"
    "  replica-preview [FILTERS]\n"
    "                 the rows of the Replica shipment view that \"Import da Replica\" previews, as the\n"
    "                 Replica file holds them (the aliases first); the totals go to standard error\n"
    "  replica-assign [--file-number NUM] [FILTERS]\n"
    "                 \"Assegna FileNumber\": number the rows of the filters (default: now as\n"
    "                 yyyymmddhhnn)\n"
    "  replica-import [--yes] [--mode 0|1|2|3] --number NUM [FILTERS]\n"
    "                 \"Import\": write the Replica file of NUM in DirFileReplica and print its path;\n"
    "                 in Replica work (TipoLavCorveLane 1) the file is then acquired unless the mode\n"
    "                 is 1 (Test1). Without --yes the confirmation is answered No\n"
    "                 FILTERS (all three need --user): --number NUM, --from DATE, --to DATE\n"
    "                 (dd/mm/yyyy), --delivery-note TEXT, --consignee TEXT, --shipment TEXT, --list\n"
    "                 TEXT, --grouping TEXT, --read new|done|all, --include FILE, --exclude FILE\n"
    "                 (one 71_Info3M value a line). Exit status 0 done, 1 refused or declined, 2 error\n"
    "  acquire-replica [--yes] [--mode 0|2|3] FILE\n"
    "                 acquire a file generated by the Import from Replica into the Replica history, as\n"
    "                 \"Acquisisci\" does in Replica work (needs --user); in the modes 0 (Standard, the\n"
    "                 default) and 3 the return into the shipments follows\n"
    "  replica-return  \"Agg. ritorno Replica\": carry the ready Replica history into the shipments,\n"
    "                 cartons, pallets and snapshots (needs --user). Exit status 0 done, 1 nothing\n"
    "                 ready or refused, 2 error (nothing of the run is kept)\n"
    "  quercia-list [--all | --processed]\n"
    "                 the export identifiers of the Quercia delivery notes that \"Acq. da Quercia est.\"\n"
    "                 previews, one \"IDENTIFIER;DATE;SUBJECT\" line each: by default those not yet\n"
    "                 exported, --all every one, --processed those exported (needs --user)\n"
    "  quercia-export [--yes] [--all | --processed] IDENTIFIER\n"
    "                 write the delivery notes of an identifier of that list to its file in\n"
    "                 DirFileQuercia and mark it exported, as \"Esporta\" does, and print the file's\n"
    "                 path (needs --user; without --yes the question is answered No). Exit status 0\n"
    "                 written, 1 for a warning or a declined question, 2 for errors (also when the\n"
    "                 file was written but could not be marked exported: its path is printed)\n"
    "  replica-inbound [--yes] [--list | --acquire all|P[,P...]]\n"
    "                 \"Import entrate Replica\": stage the new Replica receipts (the question is\n"
    "                 answered No without --yes, and the review still runs), then list the inbound\n"
    "                 documents (\"{progr};{RptInNr};{dd/MM/yyyy};{S};{error}\", cartons' errors\n"
    "                 indented) or acquire the given ones (all: every acquirable one). Messages go\n"
    "                 to standard error. Exit status 0 done, 1 declined or refused, 2 failed\n"
    "  import-orders [--yes] [--order-date DD/MM/YYYY | --auto-date] FILE_NUMBER\n"
    "                 turn the shipments of an entered file into warehouse orders and commit their\n"
    "                 parcels, as \"Import ordini\" of the quick transfer console does (needs --user);\n"
    "                 the date is the console's saved choice (DataOrdAuto, else today) unless told\n"
    "  virtual-picking [--yes] [--carton-code 0|1] FILE_NUMBER\n"
    "                 pick the file's orders into one closed carton per parcel, as \"Picking\n"
    "                 virtuale\" does (needs --user); the carton code is the saved ModoGenCartone\n"
    "                 unless told: 0 the parcel's barcode, 1 the carton sign and a progressive\n"
    "  position-pallet [--yes] [--pallet LABEL] [--location TEXT] [--floor F]\n"
    "                 put the entry pallet on a storage position, as \"Posiziona pallet\" does (needs\n"
    "                 --user); pallet and location are the saved PalletIngresso and UbicazionePallet\n"
    "                 unless told; a 12-character position label without floor takes --floor\n"
    "  confirm-orders [--yes] [--ref-mode 0|1|2|3] [--doc-number NUM] FILE_NUMBER\n"
    "                 confirm the picked orders of a file with the depositor's document, as\n"
    "                 \"Conferma ordini\" does; the reference mode is the saved DDTDepSuNumDoc\n"
    "                 unless told: 0 the document number, 1 Extra Ref. Ord., 2 the depositor's\n"
    "                 order, 3 Date and Shipment No\n"
    "  create-pick-lists [--yes] [--exit | --no-exit] [--ship-date 0|1|2] FILE_NUMBER\n"
    "                 link the confirmed orders of a file to pick lists, as \"Collega ord. a lista\n"
    "                 prel.\" does, sending their parcels out with --exit; exit and ship date are\n"
    "                 the saved GeneraUscita and AssDataSped unless told (0 none, 1 today, 2 the\n"
    "                 order date)\n"
    "  exit-parcels [--yes] FILE_NUMBER\n"
    "                 send out at their order's date the parcels still in stock of a file's\n"
    "                 orders already on a pick list (\"Uscita massiva alla data ord.\")\n"
    "\n"
    "Options:\n"
    "  --home DIR     installation folder (default: CORVELANE_HOME, else the program's folder)\n"
    "  --user N       the user the command runs for\n"
    "  --help         this text\n"
    "\n"
    "Memo lines go to standard output, message boxes to standard error.\n"
    "Exit status: 0 done, 1 refused or declined, 2 error.\n";

// Result of the global parse. `home` and `user` come only from arguments before the command,
// `command` is the first other argument, `rest` holds everything after it, and `help` and `error`
// tell main what to do instead of running.
struct Arguments {
    QString home;
    int user = 0;
    QString command;
    QStringList rest;
    bool help = false;
    QString error;
};

// Walks the arguments after the program name. --help or -h is recognised anywhere, even after the
// command, and is then not passed on in `rest`. --home and --user are global only before the
// command; after it they are part of `rest`. Example: "corvelane --user 3 files --mode 1" gives
// user 3, command "files" and rest ["--mode", "1"].
Arguments parse(const QStringList& args) {
    Arguments a;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            a.help = true;
        } else if (a.command.isEmpty() && arg == QLatin1String("--home")) {
            // A --home with nothing after it records an error. The index has already moved past
            // the end, so the loop stops.
            if (++i >= args.size())
                a.error = QStringLiteral("--home needs a folder");
            else
                a.home = args[i];
        } else if (a.command.isEmpty() && arg == QLatin1String("--user")) {
            bool ok = false;
            // A missing or non-numeric value leaves ok false and records an error. Example:
            // "--user x" fails here, while "--user 0" parses but is later turned down by
            // needsUser.
            a.user = ++i < args.size() ? args[i].toInt(&ok) : 0;
            if (!ok)
                a.error = QStringLiteral("--user needs a number");
        } else if (a.command.isEmpty()) {
            // The first argument that is not a recognised global option becomes the command, even
            // one that starts with "--": "corvelane --verbose" takes "--verbose" as the command
            // and ends as an unknown command.
            a.command = arg;
        } else {
            a.rest << arg;
        }
    }
    return a;
}

// Builds the demo installation in the home folder and adds its samples; it needs no user. A
// std::exception from either step prints its text and gives status 2.
int initDemo(const QString& home) {
    try {
        DemoInstallation demo(home);
        demo.create();
        demo.addSamples();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return kError;
    }
    // The success message goes to standard output, with the folder in the platform's separators.
    std::printf("Installazione demo pronta in %s\n", qPrintable(QDir::toNativeSeparators(home)));
    return kDone;
}

// The commands that stand for buttons of the import console run on the user's console.
bool needsUser(const Arguments& args) {
    // Only a number above zero passes. Zero, which is also the default when --user is missing, and
    // negative numbers print the command's name and the usage, and the caller returns 2.
    if (args.user > 0)
        return true;
    std::fprintf(stderr, "%s needs --user\n%s", qPrintable(args.command), kUsage);
    return false;
}

// Parses --yes and one FILE_NUMBER, opens the user's console session and runs the cancellation on
// the session's context and dispenser, with the file pallets from the wiring.
int cancel(const Arguments& args) {
    bool yes = false;
    bool positionalOnly = false;
    QStringList positional;
    // Only --yes and "--" are options; every other argument is positional, even one that starts
    // with "--". Example: "cancel --force 12" has two positional arguments and stops with status
    // 2.
    for (const QString& arg : args.rest) {
        if (!positionalOnly && arg == QLatin1String("--yes"))
            yes = true;
        else if (!positionalOnly && arg == QLatin1String("--"))
            positionalOnly = true;
        else
            positional << arg;
    }
    if (positional.size() != 1) {
        std::fprintf(stderr, "cancel needs one FILE_NUMBER\n%s", kUsage);
        return kError;
    }
    // Without --yes the confirmation is answered No, which ends as Declined and status 1.
    CommandLineInteraction ui(yes);
    ConsoleSession session(ui, args.user);
    if (!session.ready())
        return kError;
    using Outcome = AcquisitionCancellation::Outcome;
    // The pallets object is kept in a local, so it lives until the cancellation has finished with
    // it.
    const auto pallets = CorvelaneWiring().filePallets();
    switch (AcquisitionCancellation(session.context(), session.console().DatabaseDispenser(), ui, *pallets)
                .run(positional[0])) {
    case Outcome::Cancelled:
        return kDone;
    // An empty, too long, unknown or already transferred file number and a declined confirmation
    // are all refusals (status 1). Only Failed, or a value outside the switch, gives 2.
    case Outcome::Empty:
    case Outcome::TooLong:
    case Outcome::NotFound:
    case Outcome::AlreadyTransferred:
    case Outcome::Declined:
        return kRefused;
    case Outcome::Failed:
        break;
    }
    return kError;
}

// Collects --yes, --excel, the skip override and exactly one FILE, then drives the console in the
// order of its buttons: file type, optional SaltaPrimaRiga override, choice of the file,
// acquisition.
int acquire(const Arguments& args) {
    bool yes = false, excel = false, positionalOnly = false;
    std::optional<bool> skipFirstLine;
    QStringList positional;
    for (const QString& arg : args.rest) {
        if (positionalOnly || !arg.startsWith(QLatin1String("--"))) {
            positional << arg;
        } else if (arg == QLatin1String("--")) {
            positionalOnly = true;
        } else if (arg == QLatin1String("--yes")) {
            yes = true;
        } else if (arg == QLatin1String("--excel")) {
            excel = true;
        } else if (arg == QLatin1String("--skip-first-line") ||
                   arg == QLatin1String("--no-skip-first-line")) {
            // Repeating the same skip option is allowed, but "--skip-first-line
            // --no-skip-first-line", in either order, is an error with status 2. When neither is
            // given, the user's own option stays in force.
            const bool skip = arg == QLatin1String("--skip-first-line");
            if (skipFirstLine && *skipFirstLine != skip) {
                std::fprintf(stderr, "--skip-first-line and --no-skip-first-line exclude each other\n%s",
                             kUsage);
                return kError;
            }
            skipFirstLine = skip;
        } else {
            std::fprintf(stderr, "Unknown option for acquire: %s\n%s", qPrintable(arg), kUsage);
            return kError;
        }
    }
    // Unknown "--" options were already rejected above, so only plain arguments are counted here.
    if (positional.size() != 1) {
        std::fprintf(stderr, "acquire needs one FILE\n%s", kUsage);
        return kError;
    }
    CommandLineInteraction ui(yes);
    ConsoleSession session(ui, args.user);
    if (!session.ready())
        return kError;
    ImportConsole& console = session.console();
    // The file type is always set, so without --excel the file is read as CSV, whatever the
    // console held before.
    console.setFileType(excel ? ImportConsole::FileType::Excel : ImportConsole::FileType::Csv);
    // The session never stores the console's options: the override lasts for this run.
    if (skipFirstLine)
        console.setOption(ImportConsole::Option::SaltaPrimaRiga, *skipFirstLine);
    // The file is picked as the user picks it with "File", then "Acquisisci".
    ui.setFileToChoose(QFileInfo(positional[0]).absoluteFilePath());
    // The path is handed to the interaction before chooseFile, so it is already there when the
    // console's file choice runs.
    console.chooseFile();
    // exitStatus turns the acquisition's outcome into the status; acquire-replica's file
    // acquisition uses the same mapping.
    return exitStatus(console.acquire().outcome);
}

int regulariseProvinces(const Arguments& args) {
    if (!args.rest.isEmpty()) {
        std::fprintf(stderr, "regularise-provinces takes no arguments\n%s", kUsage);
        return kError;
    }
    // No question is ever answered Yes here, since the interaction is built with false.
    CommandLineInteraction ui(false);
    ConsoleSession session(ui, args.user);
    if (!session.ready())
        return kError;
    const auto outcome = ProvinceRegularisation(session.context(), ui).run();
    // Only Done gives 0; every other outcome gives 2, never 1.
    return outcome == ProvinceRegularisation::Outcome::Done ? kDone : kError;
}

// Prints the file numbers as "FILE_NUMBER;DATE" memo lines; an invalid date leaves the part after
// the semicolon empty.
int files(const Arguments& args) {
    FileNumberMode mode = FileNumberMode::All;
    for (qsizetype i = 0; i < args.rest.size(); ++i) {
        const QString& arg = args.rest[i];
        // `value` is the argument after the current one, or empty at the end. Only "--mode"
        // followed by 0, 1 or 2 is accepted, and the value is then skipped. Anything else, a bare
        // "--mode" included, stops the command with status 2. Example: "--mode 2" casts 2 straight
        // to FileNumberMode.
        const QString value = i + 1 < args.rest.size() ? args.rest[i + 1] : QString();
        if (arg == QLatin1String("--mode") &&
            (value == QLatin1String("0") || value == QLatin1String("1") || value == QLatin1String("2"))) {
            mode = static_cast<FileNumberMode>(value.toInt());
            ++i;
        } else {
            std::fprintf(stderr, "files takes only --mode 0, 1 or 2\n%s", kUsage);
            return kError;
        }
    }
    CommandLineInteraction ui(false);
    // The last argument is false here, as for settings, senders and orbitransit-export;
    // UserSession and the stock commands pass true.
    const auto context = createHostContext(ui, args.user, false);
    if (!context->IBDatabase1().isConnected())
        return kError;
    // A database error from the query prints its text through the interaction and gives status 2.
    // Rows printed before it stay on standard output.
    try {
        for (const FileNumberRow& row : FileNumberQuery::list(context->IBTransaction1(), mode))
            ui.memo(row.name + QLatin1Char(';') + (row.date.isValid() ? Formats::date(row.date) : QString()));
    } catch (const fb::Error& e) {
        ui.error(e.text());
        return kError;
    }
    return kDone;
}

// The commands of the settings and export screens run on a host context of their own, built
// as their entry points build it.
int settings(const Arguments& args) {
    // Questions in the settings command are answered No.
    CommandLineInteraction ui(false);
    const std::unique_ptr<TTabXForm> context = createHostContext(ui, args.user, false);
    if (!context->IBDatabase1().isConnected())
        return kError;
    // Values given as "-", and the password the guarded option asks for, are read from the
    // process's standard input.
    return runSettingsCommand(*context, ui, args.rest, stdin, stdout);
}

int senders(const Arguments& args) {
    // Built like the settings context; the mode's name printed by "check" goes to standard output.
    CommandLineInteraction ui(false);
    const std::unique_ptr<TTabXForm> context = createHostContext(ui, args.user, false);
    if (!context->IBDatabase1().isConnected())
        return kError;
    return runSendersCommand(*context, ui, args.rest, stdout);
}

int orbitransitExport(const Arguments& args) {
    bool yes = false;
    QStringList positional;
    // Every argument except --yes is positional, unknown options included, and exactly one is
    // required.
    for (const QString& arg : args.rest) {
        if (arg == QLatin1String("--yes"))
            yes = true;
        else
            positional << arg;
    }
    if (positional.size() != 1) {
        std::fprintf(stderr, "orbitransit-export needs one FILE\n%s", kUsage);
        return kError;
    }
    CommandLineInteraction ui(yes);
    const std::unique_ptr<TTabXForm> context = createHostContext(ui, args.user, false);
    if (!context->IBDatabase1().isConnected())
        return kError;
    // The data module is built on the context just checked, and both live until
    // runOrbitransitCommand returns.
    TDataModuleCorvelane dataModule(*context);
    return runOrbitransitCommand(dataModule, ui, QFileInfo(positional[0]).absoluteFilePath(), stdout);
}

// The depot commands need the user's main archive only: the console's start-up (dispenser
// archive, options) is not theirs to run.
struct UserSession {
    // `context` is declared before `dataModule`, so it is built first and the data module is made
    // from it. Swapping the two members would build the data module from a pointer not yet set.
    UserSession(Interaction& ui, int user)
        : context(createHostContext(ui, user, true)), dataModule(*context) {}
    // Reports only whether the main database is connected; callers check it before running
    // anything on `dataModule`.
    bool ready() const { return context->IBDatabase1().isConnected(); }
    std::unique_ptr<TTabXForm> context;
    TDataModuleCorvelane dataModule;
};

int depotImport(const Arguments& args) {
    bool yes = false, positionalOnly = false;
    QStringList positional;
    for (const QString& arg : args.rest) {
        // The same option rules as acquire, but with only --yes accepted: "--" ends the options,
        // and any other argument starting with "--" is an error.
        if (positionalOnly || !arg.startsWith(QLatin1String("--")))
            positional << arg;
        else if (arg == QLatin1String("--"))
            positionalOnly = true;
        else if (arg == QLatin1String("--yes"))
            yes = true;
        else {
            std::fprintf(stderr, "Unknown option for depot-import: %s\n%s", qPrintable(arg), kUsage);
            return kError;
        }
    }
    if (positional.size() != 1) {
        std::fprintf(stderr, "depot-import needs one FILE\n%s", kUsage);
        return kError;
    }
    CommandLineInteraction ui(yes);
    UserSession session(ui, args.user);
    if (!session.ready())
        return kError;
    using Outcome = DepotImportResult::Outcome;
    // The report path is made absolute before DepotImport reads it.
    switch (DepotImport(session.dataModule, ui).run({QFileInfo(positional[0]).absoluteFilePath()}).outcome) {
    case Outcome::Imported:
        return kDone;
    case Outcome::Cancelled:
    case Outcome::Declined:
        return kRefused;
    // A missing host warehouse database and an unreadable report both give status 2, like Failed.
    case Outcome::NoWarehouse:
    case Outcome::Unreadable:
    case Outcome::Failed:
        break;
    }
    return kError;
}

int depotTransfer(const Arguments& args) {
    if (!args.rest.isEmpty()) {
        std::fprintf(stderr, "depot-transfer takes no arguments\n%s", kUsage);
        return kError;
    }
    CommandLineInteraction ui(false);
    UserSession session(ui, args.user);
    if (!session.ready())
        return kError;
    using Outcome = DepotTransferResult::Outcome;
    switch (DepotTransfer(session.dataModule, ui).run().outcome) {
    case Outcome::Transferred:
    // Nothing new to transfer counts as done (0); only Refused gives 1.
    case Outcome::NothingNew:
        return kDone;
    case Outcome::Refused:
        return kRefused;
    case Outcome::Failed:
        break;
    }
    return kError;
}

int assignBarcodes(const Arguments& args) {
    // `rest` must be empty or exactly ["--yes"], so "--yes --yes" is rejected too.
    const bool yes = args.rest == QStringList{QStringLiteral("--yes")};
    if (!args.rest.isEmpty() && !yes) {
        std::fprintf(stderr, "assign-barcodes takes only --yes\n%s", kUsage);
        return kError;
    }
    CommandLineInteraction ui(yes);
    UserSession session(ui, args.user);
    if (!session.ready())
        return kError;
    using Outcome = BarcodeAssignmentResult::Outcome;
    switch (BarcodeAssignment(session.dataModule, ui).run().outcome) {
    case Outcome::Assigned:
        return kDone;
    // When no carton is missing a barcode the status is 1, not 0.
    case Outcome::NothingMissing:
    case Outcome::Refused:
    case Outcome::Declined:
        return kRefused;
    case Outcome::Failed:
        break;
    }
    return kError;
}

// Needs no user and opens no database: it only renders the job file it is given and reports on it.
int printJob(const Arguments& args) {
    if (args.rest.size() != 1) {
        std::fprintf(stderr, "print-job needs one JOB.xml\n%s", kUsage);
        return kError;
    }
    // The job's path is made absolute before the print server reads it.
    const print::PrintOutcome outcome = print::PrintServer().run(QFileInfo(args.rest[0]).absoluteFilePath());
    if (!outcome.done()) {
        std::fprintf(stderr, "%s\n", qPrintable(withLineFeeds(outcome.message)));
        return kError;
    }
    // A successful job with no output path prints nothing and still gives 0.
    if (!outcome.output.isEmpty())
        std::printf("%s: %d etichette\n", qPrintable(QDir::toNativeSeparators(outcome.output)),
                    outcome.labels);
    return kDone;
}

// Labels are drawn with fonts, which need the GUI application object; without a display it
// works off screen.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char* argv[]) {
    // Checks every argument, not only the command, so any argument equal to "print-job" or
    // "export" creates the GUI application. Example: "corvelane --user 2 export" gets a
    // QGuiApplication.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "print-job") != 0 && std::strcmp(argv[i], "export") != 0)
            continue;
        // The offscreen platform is forced only when no platform was chosen and neither an X11 nor
        // a Wayland display is set; a QT_QPA_PLATFORM given by the caller is left alone.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace

// Creates the application object, parses the global arguments and resolves the home folder, then
// hands the command to its function by name. Every command except init-demo and print-job runs
// only after needsUser passes.
int main(int argc, char* argv[]) {
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    // QCoreApplication::arguments needs the application object, so parsing has to come after
    // makeApplication.
    const Arguments args = parse(QCoreApplication::arguments());
    // --help wins over every other argument, errors and an unknown command included, and exits
    // with 0.
    if (args.help) {
        std::fputs(kUsage, stdout);
        return kDone;
    }
    // An empty command with no error prints an empty line before the usage. Example: "corvelane
    // --user 3" on its own exits with status 2.
    if (!args.error.isEmpty() || args.command.isEmpty()) {
        std::fprintf(stderr, "%s\n%s", qPrintable(args.error), kUsage);
        return kError;
    }

    // The home folder comes from --home, else from CORVELANE_HOME, else from the program's own
    // folder.
    QString home = args.home;
    if (home.isEmpty())
        home = qEnvironmentVariable("CORVELANE_HOME");
    if (home.isEmpty())
        home = QCoreApplication::applicationDirPath();
    // Made absolute with a trailing slash and written back into CORVELANE_HOME, so for the rest of
    // the process the variable holds the same folder, whichever source chose it.
    home = QDir(home).absolutePath() + QLatin1Char('/');
    qputenv("CORVELANE_HOME", home.toUtf8());
    Formats::applyModuleFormats();

    // Whatever a command did not handle itself (a setting that cannot be read, for one) ends
    // it with its message and status 2.
    try {
        if (args.command == QLatin1String("init-demo"))
            return initDemo(home);
        // When needsUser fails, the status is 2 and the command's own options are never parsed.
        if (args.command == QLatin1String("acquire"))
            return needsUser(args) ? acquire(args) : kError;
        if (args.command == QLatin1String("cancel"))
            return needsUser(args) ? cancel(args) : kError;
        if (args.command == QLatin1String("regularise-provinces"))
            return needsUser(args) ? regulariseProvinces(args) : kError;
        if (args.command == QLatin1String("files"))
            return needsUser(args) ? files(args) : kError;
        if (args.command == QLatin1String("settings"))
            return needsUser(args) ? settings(args) : kError;
        if (args.command == QLatin1String("senders"))
            return needsUser(args) ? senders(args) : kError;
        if (args.command == QLatin1String("orbitransit-export"))
            return needsUser(args) ? orbitransitExport(args) : kError;
        if (args.command == QLatin1String("depot-import"))
            return needsUser(args) ? depotImport(args) : kError;
        if (args.command == QLatin1String("depot-transfer"))
            return needsUser(args) ? depotTransfer(args) : kError;
        if (args.command == QLatin1String("qualify-exit"))
            return needsUser(args) ? runQualifyExitCommand(args.rest, args.user) : kError;
        if (args.command == QLatin1String("provisional-valuation"))
            return needsUser(args) ? runProvisionalValuationCommand(args.rest, args.user) : kError;
        if (args.command == QLatin1String("import-special-parcels"))
            return needsUser(args) ? runImportSpecialParcelsCommand(args.rest, args.user) : kError;
        if (args.command == QLatin1String("import-products"))
            return needsUser(args) ? runImportProductsCommand(args.rest, args.user) : kError;
        if (args.command == QLatin1String("enter-parcels"))
            return needsUser(args) ? runEnterParcelsCommand(args.rest, args.user) : kError;
        if (args.command == QLatin1String("assign-barcodes"))
            return needsUser(args) ? assignBarcodes(args) : kError;
        // isStockCommand accepts the three warehouse names, and runStockCommand then picks among
        // them.
        if (isStockCommand(args.command))
            return needsUser(args) ? runStockCommand(args.command, args.rest, args.user) : kError;
        if (args.command == QLatin1String("import-orders"))
            return needsUser(args) ? runImportOrdersCommand(args.rest, args.user) : kError;
        if (args.command == QLatin1String("virtual-picking"))
            return needsUser(args) ? runVirtualPickingCommand(args.rest, args.user) : kError;
        if (args.command == QLatin1String("quercia-list") || args.command == QLatin1String("quercia-export"))
            return needsUser(args) ? runQuerciaCommand(args.command, args.rest, args.user) : kError;
        if (args.command == QLatin1String("pdf-pairing"))
            return needsUser(args) ? runPdfPairingCommand(args.rest, args.user) : kError;
        if (args.command == QLatin1String("pdf-merge"))
            return needsUser(args) ? runPdfMergeCommand(args.rest, args.user) : kError;
        if (args.command == QLatin1String("position-pallet"))
            return needsUser(args) ? runPositionPalletCommand(args.rest, args.user) : kError;
        if (args.command == QLatin1String("confirm-orders"))
            return needsUser(args) ? runConfirmOrdersCommand(args.rest, args.user) : kError;
        if (args.command == QLatin1String("create-pick-lists"))
            return needsUser(args) ? runCreatePickListsCommand(args.rest, args.user) : kError;
        if (args.command == QLatin1String("exit-parcels"))
            return needsUser(args) ? runExitParcelsCommand(args.rest, args.user) : kError;
        if (args.command == QLatin1String("print-job"))
            return printJob(args);
        if (args.command == QLatin1String("export"))
            return needsUser(args) ? runExportCommand(args.rest, args.user) : kError;
        // Both history verbs share one entry point, which tells them apart by the name passed in.
        if (args.command == QLatin1String("acquire-replica") || args.command == QLatin1String("replica-return"))
            return needsUser(args) ? runReplicaHistoryCommand(args.command, args.rest, args.user) : kError;
        if (args.command == QLatin1String("replica-inbound"))
            return needsUser(args) ? runReplicaInboundCommand(args.rest, args.user) : kError;
        // Only the three listed names reach runReplicaCommand; any other "replica-" name falls
        // through to the unknown-command message.
        if (args.command.startsWith(QLatin1String("replica-")) &&
            QStringList({"replica-preview", "replica-assign", "replica-import"}).contains(args.command))
            return needsUser(args) ? runReplicaCommand(args.command, args.rest, args.user) : kError;
    } catch (const std::exception& e) {
        // Only exceptions derived from std::exception are caught here; their text goes to standard
        // error with status 2.
        std::fprintf(stderr, "%s\n", qPrintable(withLineFeeds(QString::fromUtf8(e.what()))));
        return kError;
    }

    // Reached only when no command name matched; the usage follows the message, and the status is
    // 2.
    std::fprintf(stderr, "Unknown command: %s\n%s", qPrintable(args.command), kUsage);
    return kError;
}
