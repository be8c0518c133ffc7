/*
 * Drives OperationVerb::run with a scripted WarehouseOperation whose phases stop at a chosen
 * point, then checks the exit status and what reaches standard output and standard error. Step
 * writes memo lines from Verifica and Esegui, stops by throwing OperationError or returning false,
 * and asks through the interaction in ChiediConferma. Each case gets its own temporary files for
 * the two streams and its own CommandLineInteraction, while one data module serves every case. The
 * cases show memo lines going to output and the question, answer and error text going to error.
 * Success gives 0, stopping before the write gives 1, and a failed write gives 2.
 */
#include "cli/OperationVerb.h"
#include "cli/CommandLineInteraction.h"
#include "frame/DataModule.h"
#include "frame/TabX.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestInstallation.h"
#include "warehouse/WarehouseOperation.h"

#include <cstdio>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// A step whose phases end as the test says.
class Step : public WarehouseOperation {
public:
    // Ask and Write run the same code here; the case's yes flag decides whether the confirmation
    // passes, so Ask paired with false shows the No path.
    enum class End { Refuse, Abort, Ask, Fail, Write };
    Step(TDataModuleCorvelane& dataModule, Interaction& ui, End end, bool& destroyed)
        : WarehouseOperation(dataModule, ui), m_end(end), m_destroyed(destroyed) {}
    // Lets the test check that run takes ownership and destroys the step in every outcome, thrown
    // errors included.
    ~Step() override { m_destroyed = true; }

    bool Verifica() override {
        memo(QStringLiteral("Spedizione 1 verificata"));
        if (m_end == End::Refuse)
            throw OperationError(QStringLiteral("Elaborazione non consentita"));
        // Abort stops without an exception, so run reports status 1 and standard error stays
        // empty.
        return m_end != End::Abort;
    }
    bool ChiediConferma() override { return interaction().ask(QStringLiteral("Elaborare 1 spedizione?")); }
    bool Esegui() override {
        memo(QStringLiteral("Spedizione 1 scritta"));
        if (m_end == End::Fail)
            throw OperationError(QStringLiteral("Errore durante la scrittura:\rrifiutata"));
        return true;
    }

private:
    End m_end;
    bool& m_destroyed;
};

QString readAll(std::FILE* file) {
    // The interaction wrote through this same stream and left the position at its end; without
    // rewinding nothing would be read.
    std::rewind(file);
    QByteArray bytes;
    char buffer[256];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file))
        bytes.append(buffer, qsizetype(n));
    return QString::fromLocal8Bit(bytes);
}

TEST(OperationVerb, MirrorsTheConsoleWithExitStatuses) {
    test::TestInstallation installation;
    test::ScriptedInteraction contextUi;
    const auto context = installation.openContext(contextUi);
    TDataModuleCorvelane dataModule(*context);
    const struct {
        Step::End end;
        bool yes;
        int status;
        QString out;
        QString err;
    } cases[] = {
        {Step::End::Refuse, true, 1, QStringLiteral("Spedizione 1 verificata\n"),
         QStringLiteral("Elaborazione non consentita\n")},
        {Step::End::Abort, true, 1, QStringLiteral("Spedizione 1 verificata\n"), QString()},
        {Step::End::Ask, false, 1, QStringLiteral("Spedizione 1 verificata\n"),
         QStringLiteral("Elaborare 1 spedizione?\n-> No (per rispondere Si usare --yes)\n")},
        {Step::End::Fail, true, 2, QStringLiteral("Spedizione 1 verificata\nSpedizione 1 scritta\n"),
         QStringLiteral("Elaborare 1 spedizione?\n-> Si (--yes)\nErrore durante la scrittura:\nrifiutata\n")},
        {Step::End::Write, true, 0, QStringLiteral("Spedizione 1 verificata\nSpedizione 1 scritta\n"),
         QStringLiteral("Elaborare 1 spedizione?\n-> Si (--yes)\nElaborazione completata\n")},
    };
    for (const auto& c : cases) {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        CommandLineInteraction ui(c.yes, out, err);
        bool destroyed = false;
        // The unique pointer hands the step to run; destroyed outlives the call because it lives
        // in the loop body.
        EXPECT_EQ(OperationVerb::run(ui, std::make_unique<Step>(dataModule, ui, c.end, destroyed)), c.status);
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(readAll(out), c.out);
        EXPECT_EQ(readAll(err), c.err);
        std::fclose(out);
        std::fclose(err);
    }
}

} // namespace
