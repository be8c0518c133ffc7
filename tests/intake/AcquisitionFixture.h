#pragma once

#include "console/ImportConsole.h"
#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/TabX.h"
#include "host/demo/DemoInstallation.h"
#include "intake/AnalysisFindings.h"
#include "intake/HandPickedAcquisition.h"
#include "intake/InteractionPreLoadPresenter.h"
#include "intake/PreparedFile.h"
#include "intake/SenderRegistry.h"
#include "intake/ShipmentFields.h"
#include "intake/WritingStage.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/text/Windows1252.h"
#include "tests/support/DatabaseQueries.h"
#include "tests/support/PrintTo.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/ShipmentLines.h"
#include "tests/support/TestInstallation.h"

#include <QFile>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace corvelane::test {

// A carton of shipment `shipment` of file `file` for an Italian consignee whose postcode and
// province agree, with `fields` on top.
inline Fields carton(const QString& file, const QString& shipment, const Fields& fields = {}) {
    Fields result{{1, file},      {2, "05/03/2024"}, {3, shipment},      {9, "B" + shipment},
                  {10, "1"},      {11, "Rossi"},     {13, "Via Roma 1"}, {14, "20121"},
                  {15, "Milano"}, {16, "IT"},        {31, "1"},          {35, "MI"}};
    for (const auto& [position, value] : fields)
        result[position] = value;
    return result;
}

// A writing stage that only records what it was handed.
struct RecordingWritingStage : WritingStage {
    bool result = true;
    int calls = 0;
    QString fileNumber, integratedFile;
    qint64 session = 0;
    bool transactionActive = false;
    bool postcodes = false;
    std::optional<Post2020Figures> post2020;
    std::vector<SenderToCode> sendersToCode;
    bool senderRegistry = false;

    WritingOutcome write(const WritingInput& input) override {
        ++calls;
        fileNumber = input.findings.fileNumber;
        integratedFile = input.file.integratedFile;
        session = input.file.session;
        transactionActive = input.transaction.isActive();
        postcodes = input.file.postcodes != nullptr;
        post2020 = input.findings.post2020;
        sendersToCode = input.findings.sendersToCode;
        senderRegistry = input.file.senderRegistry != nullptr;
        return {result, input.findings.fileNumber, {}};
    }
};

// The demo installation with user 1's import console started (dispenser connected, the demo
// depositor in the warehouse database), answered by a scripted user.
class AcquisitionFixture {
public:
    AcquisitionFixture() : context(installation.openContext(ui)), dataModule(*context) {
        Formats::applyModuleFormats();
        console = std::make_unique<ImportConsole>(dataModule, ui);
        console->start();
        main = openDatabase(installation.mainArchive());
        dispenser = openDatabase(demo().dispenserArchive());
        warehouse = openDatabase(demo().warehouseDatabase());
    }

    DemoInstallation demo() const { return DemoInstallation(installation.home()); }

    // A shipment file in the installation's import folder, with a heading line when asked.
    QString writeFile(const QString& name, const std::vector<Fields>& lines, bool heading = false) {
        QString text = heading ? QStringLiteral("File Number;Date;Shipment No\r\n") : QString();
        for (const Fields& fields : lines)
            text += shipmentLineText(fields) + QStringLiteral("\r\n");
        const QString path = installation.home() + QStringLiteral("import/") + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text::toWindows1252(text));
        return path;
    }

    // The demo depositor with every switch off, then `assignments` ("ABILITA_CONTROLLI_EXIT = 1").
    void depositor(const char* assignments = nullptr) {
        test::execute(*warehouse,
                      "UPDATE CLIENTIDEP SET ABILITA_CONTROLLI_EXIT = 0, ABILITA_CONS_QTA = 0, "
                      "STANDARDCORVELANE = NULL, ABILITAREQUESTEDPAIRS = 0, CODICEDESTINATARIOFULL = 0, "
                      "ESPLOSIONE_ALPI = 0, ABILITAAUTOCALCSHIPMENTNO = 0, SIGLASEGNACARTONE = 'DM' "
                      "WHERE CODICE = 'DEMO'");
        if (assignments)
            test::execute(*warehouse, QStringLiteral("UPDATE CLIENTIDEP SET %1 WHERE CODICE = 'DEMO'")
                                          .arg(QString::fromUtf8(assignments)));
    }
    void setGlobal(const QString& key, const std::optional<QString>& value) {
        context->SettaValoreTabX(key, value, false);
    }

    // Picks `file` and runs the acquisition; the pre-load is answered `preLoadAnswer`, the
    // final question (when it comes) `acquire`.
    // The console shows what the result says, as after "Acquisisci".
    AcquisitionResult::Outcome acquire(const QString& file, bool acquire = false, bool preLoadAnswer = true) {
        console->setFileName(file);
        ui.reviewAnswers.push_back(preLoadAnswer);
        ui.answers.push_back(acquire);
        const AcquisitionResult result = run();
        ui.reviewAnswers.clear();
        ui.answers.clear();
        return result.outcome;
    }
    // The acquisition of the console's current file.
    AcquisitionResult run() {
        const AcquisitionResult result =
            HandPickedAcquisition(console->acquisitionRequest(), nullptr, converter, senders, writing).run();
        console->takeResult(result);
        last = result;
        return result;
    }

    // STATUS of the registry rows of the last session.
    QStringList lastSessionStatuses() {
        return test::rows(*dispenser,
                          QStringLiteral("SELECT STATUS FROM STOSHIPMENTNOZELKO WHERE SESSIONE = "
                                         "(SELECT MAX(SESSIONE) FROM STOSHIPMENTNOZELKO) ORDER BY "
                                         "IDSHIPMENTNOZELKO"));
    }

    TestInstallation installation;
    ScriptedInteraction ui;
    std::unique_ptr<TTabXForm> context;
    TDataModuleCorvelane dataModule;
    std::unique_ptr<ImportConsole> console;
    std::unique_ptr<fb::Attachment> main, dispenser, warehouse;
    WritingStage* writing = nullptr;
    SenderRegistry* senders = nullptr;
    ShipmentFileConverter* converter = nullptr;
    AcquisitionResult last; // of the last run
};

} // namespace corvelane::test
