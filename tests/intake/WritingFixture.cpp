/*
 * Builds, on a demo installation, everything the writing stage expects from the earlier stages.
 * Order matters: the context is opened with the scripted ui, then the data module on the fixed
 * clock, the started console and a transaction on the main archive. The request and the prepared
 * file are then filled with pointers and paths into those members. The request holds raw pointers
 * to dataModule, the console's dispenser and ui, so it is valid only while the fixture lives.
 */
#include "tests/intake/WritingFixture.h"

#include "console/ImportConsole.h"
#include "frame/TabX.h"
#include "host/demo/DemoInstallation.h"
#include "intake/PostcodeTable.h"
#include "platform/db/Attachment.h"
#include "platform/db/Transaction.h"

#include <QDir>

#include <stdexcept>

namespace corvelane::test {

WritingFixture::WritingFixture() : clock(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15))) {
    context = installation.openContext(ui);
    dataModule = std::make_unique<TDataModuleCorvelane>(*context, clock);
    console = std::make_unique<ImportConsole>(*dataModule, ui);
    console->start();
    // demo is local. It only supplies the warehouse database path and the depositor code read
    // below.
    const DemoInstallation demo(installation.home());
    transaction = std::make_unique<fb::Transaction>(context->IBDatabase1());

    // The import folder is created so setFile can write integratedFile there.
    QDir().mkpath(installation.home() + QStringLiteral("import"));
    request.dataModule = dataModule.get();
    request.dispenser = &console->DatabaseDispenser();
    request.ui = &ui;
    request.file = installation.home() + QStringLiteral("import/spedizioni.csv");
    request.cashCollectionType = QStringLiteral("CONTANTI");
    request.codCollectionType = QStringLiteral("CONTRASSEGNO");
    file.chosenFile = request.file;
    file.integratedFile = installation.home() + QStringLiteral("import/0000001spedizioni.csv");
    file.warehouse = openDatabase(demo.warehouseDatabase());
    file.depositor.read(*file.warehouse, QString::fromLatin1(DemoInstallation::kDepositor));
    file.postcodes = std::make_unique<PostcodeTable>(console->DatabaseDispenser());
    findings.acquirable = true;
    findings.fileNumber = QStringLiteral("F1");
}

WritingFixture::~WritingFixture() = default;

void WritingFixture::setFile(const QList<QByteArray>& lines) {
    // A failed write throws, so a test cannot go on with a missing or stale file.
    if (!writeShipmentFile(file.integratedFile, lines))
        throw std::runtime_error("cannot write the integrated file");
}

void WritingFixture::setGlobal(const QString& key, const QString& value) {
    // A false return from SettaValoreTabX becomes an exception naming the key.
    if (!context->SettaValoreTabX(key, value, false))
        throw std::runtime_error("cannot store " + key.toStdString());
}

WritingOutcome WritingFixture::write(WritingStage& stage) {
    // The stage receives references to the fixture's members and its open transaction. Those
    // members must outlive this call.
    return stage.write({request, file, findings, *transaction, ui});
}

QStringList WritingFixture::rows(const QString& select) const {
    return test::rows(context->IBDatabase1(), select);
}

QStringList WritingFixture::tableCounts() const {
    QStringList counts;
    // The tables are listed in a fixed order, so two calls give lists a test can compare as a
    // whole.
    for (const char* table : {"CORVELANE", "CORVELANE_COLLI", "CLIENTI", "CONTATT", "CORVELANE_ORDINI",
                              "CORVELANE_ORIG", "CORVELANE_COLLI_ORIG"})
        counts << QStringLiteral("%1=%2")
                      .arg(QLatin1String(table))
                      .arg(test::count(context->IBDatabase1(), QLatin1String(table)));
    return counts;
}

} // namespace corvelane::test
