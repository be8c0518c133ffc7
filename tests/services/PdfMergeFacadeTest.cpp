/*
 * Tests the four PDF merge facades, two that run a local program and two that call a REST service,
 * through check() and run(). check() is expected to report the input and output files first, in
 * order, and then the first missing setting of each facade. run() is expected to raise
 * PdfMergeError on a non-zero exit, a program that cannot start, a service answer it cannot read
 * or a transport failure. The factories build each facade with every setting filled, so a case
 * blanks only what it tests, and raised() turns the error into its message so cases compare plain
 * text.
 */
#include "services/TPDFillFacade.h"
#include "services/TQPDFFacade.h"
#include "tests/settings/PrintTools.h"
#include "tests/support/Databases.h"
#include "tests/support/LoopbackHttpPeer.h"
#include "tests/support/PdfFixtures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace corvelane;
using namespace corvelane::test;

namespace {

// What check() or run() raised; empty when it returned.
QString raised(const std::function<void()>& call) {
    // Only PdfMergeError is caught, so any other exception escapes and fails the test: a case
    // cannot pass by raising the wrong type.
    try {
        call();
    } catch (const PdfMergeError& e) {
        return e.message();
    }
    return {};
}

// A file that cannot be opened gives an empty array, which then differs from any non-empty file it
// is compared with.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The four facades, each with every setting given.
std::unique_ptr<PdfMergeFacade> pdfillLocale(const QString& program) {
    auto f = std::make_unique<TPDFillFacadeLocale>();
    f->setProgram(program);
    return f;
}
// The REST factories return their concrete types rather than PdfMergeFacade, so a test can reach
// setTimeouts before the pointer is converted.
std::unique_ptr<TPDFillFacadeRestService> pdfillRest(int userId, const QString& server,
                                                     const QString& serverProgram) {
    auto f = std::make_unique<TPDFillFacadeRestService>();
    f->setUserId(userId);
    // This company name is the "Ditta" value that the REST request body is expected to carry.
    f->setCompany(QStringLiteral("Demo S.r.l."));
    f->setServer(server);
    f->setServerProgram(serverProgram);
    return f;
}
std::unique_ptr<PdfMergeFacade> qpdfLocale(const QString& program) {
    auto f = std::make_unique<TQPDFFacadeLocale>();
    f->setProgram(program);
    return f;
}
std::unique_ptr<TQPDFFacadeRestService> qpdfRest(int userId, const QString& server) {
    auto f = std::make_unique<TQPDFFacadeRestService>();
    f->setUserId(userId);
    f->setCompany(QStringLiteral("Demo S.r.l."));
    f->setServer(server);
    return f;
}

void setFiles(PdfMergeFacade& f, const QString& in1, const QString& in2, const QString& out) {
    f.setInputFile1(in1);
    f.setInputFile2(in2);
    f.setOutputFile(out);
}

TEST(PdfMergeFacades, CheckRaisesTheFirstMissingItem) {
    TestFolder folder;
    // Opening for writing creates an empty file, which is enough for the local program to exist.
    const QString program = folder.file(QStringLiteral("tool"));
    QFile(program).open(QIODevice::WriteOnly);
    // The complete REST cases expect check() to accept this server as set.
    const QString server = QStringLiteral("http://127.0.0.1:1");
    // This path lies under a folder that is never created.
    const QString missing = folder.file(QStringLiteral("manca/tool"));
    using Make = std::function<std::unique_ptr<PdfMergeFacade>()>;
    struct Case {
        const char* name;
        Make make;
        QString expected; // empty: the check passes
    };
    // These are facades with every setting given; they are expected to pass check() and are reused
    // below to test the file checks.
    const std::vector<std::pair<const char*, Make>> complete = {
        {"PDFill local", [&] { return pdfillLocale(program); }},
        {"PDFill REST", [&] { return pdfillRest(7, server, QStringLiteral("C:\\PDFill\\pdfill.exe")); }},
        {"QPDF local", [&] { return qpdfLocale(program); }},
        {"QPDF REST", [&] { return qpdfRest(7, server); }},
    };
    // The "nothing" case expects the user message, so the user is checked before the server and
    // the server program. A folder given as the program counts as not found.
    std::vector<Case> cases = {
        {"PDFill local, no program", [] { return pdfillLocale({}); },
         QStringLiteral("Programma PDFill locale non configurato")},
        {"PDFill local, program missing", [&] { return pdfillLocale(missing); },
         QStringLiteral("Programma PDFill locale %1 non trovato").arg(missing)},
        {"PDFill local, program a folder", [&] { return pdfillLocale(folder.path()); },
         QStringLiteral("Programma PDFill locale %1 non trovato").arg(folder.path())},
        {"PDFill REST, no user", [&] { return pdfillRest(0, server, QStringLiteral("p")); },
         QStringLiteral("UtenteId non specificato")},
        {"PDFill REST, no server", [&] { return pdfillRest(7, {}, QStringLiteral("p")); },
         QStringLiteral("Rest Server PDFill non configurato")},
        {"PDFill REST, no program on the server", [&] { return pdfillRest(7, server, {}); },
         QStringLiteral("Programma PDFill su Server Rest non configurato")},
        {"PDFill REST, nothing", [&] { return pdfillRest(0, {}, {}); },
         QStringLiteral("UtenteId non specificato")},
        {"QPDF local, no program", [] { return qpdfLocale({}); },
         QStringLiteral("Programma QPDF locale non configurato")},
        {"QPDF local, program missing", [&] { return qpdfLocale(missing); },
         QStringLiteral("Programma QPDF locale %1 non trovato").arg(missing)},
        {"QPDF REST, no user", [&] { return qpdfRest(0, server); },
         QStringLiteral("UtenteId non specificato")},
        {"QPDF REST, no server", [&] { return qpdfRest(7, {}); },
         QStringLiteral("Rest Server QPDF non configurato")},
    };
    for (const auto& [name, make] : complete)
        cases.push_back({name, make, {}});

    for (const Case& c : cases) {
        auto facade = c.make();
        // All three files are set so that only the setting under test is missing, because the file
        // checks would otherwise report first.
        setFiles(*facade, QStringLiteral("/a.pdf"), QStringLiteral("/b.pdf"), QStringLiteral("/c.pdf"));
        EXPECT_EQ(raised([&] { facade->check(); }), c.expected) << c.name;
    }
    // The files come first, in their order, whatever else is missing.
    for (const auto& [name, make] : complete) {
        // Each row fills one more file. For example, {"/a.pdf", "", ""} leaves input 2 as the
        // first gap, so every complete facade must name input 2.
        for (const auto& [files, expected] : std::vector<std::pair<QStringList, QString>>{
                 {{"", "", ""}, QStringLiteral("File input 1 non specificato")},
                 {{"/a.pdf", "", ""}, QStringLiteral("File input 2 non specificato")},
                 {{"/a.pdf", "/b.pdf", ""}, QStringLiteral("File output non specificato")}}) {
            auto facade = make();
            setFiles(*facade, files[0], files[1], files[2]);
            EXPECT_EQ(raised([&] { facade->check(); }), expected)
                << name << " " << files.join(',').toStdString();
        }
    }
}

// The sources in a folder whose name holds blanks and an apostrophe, as client folders do.
struct MergeFolder {
    // Declared first because folder and the paths below are initialised from it, in declaration
    // order.
    TestFolder root;
    QString folder = root.file(QStringLiteral("doppi pdf/l'ufficio spedizioni"));
    QString deliveryNote = folder + QStringLiteral("/01 R123.pdf");
    QString packingList = folder + QStringLiteral("/PL_01 R123.pdf");
    QString output = folder + QStringLiteral("/unione R123.pdf");

    MergeFolder() {
        // mkpath creates both nested levels, the blanks and the apostrophe included.
        QDir().mkpath(folder);
        PdfFixtures::write(deliveryNote, QStringLiteral("Bolla R123"));
        PdfFixtures::write(packingList, QStringLiteral("Packing list R123"));
    }
    // Two pages, the delivery note first.
    void expectMerged() const {
        // ASSERT returns early on a wrong page count, so no page that does not exist is read.
        ASSERT_EQ(PdfTools::pages(output), 2);
        EXPECT_TRUE(PdfTools::pageText(output, 1).contains(QStringLiteral("Bolla R123")));
        EXPECT_TRUE(PdfTools::pageText(output, 2).contains(QStringLiteral("Packing list R123")));
    }
};

TEST(PdfMergeFacades, LocalQpdfMergesTheDeliveryNoteFirst) {
    MergeFolder m;
    TQPDFFacadeLocale qpdf;
    qpdf.setProgram(PdfFixtures::qpdfProgram());
    setFiles(qpdf, m.deliveryNote, m.packingList, m.output);
    qpdf.check();
    qpdf.run();
    m.expectMerged();

    // A missing or damaged input, an output folder that does not exist: the tool's failure.
    const QString damaged = m.folder + QStringLiteral("/rotto.pdf");
    // The file has a PDF header and nothing after it, which makes it a damaged first input.
    QFile broken(damaged);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("%PDF-1.4 niente");
    broken.close();
    // The three failures are a missing first input, a damaged first input, and an output inside a
    // folder that does not exist. All of them expect the same generic message, so whatever the
    // tool reports is not passed on.
    for (const QStringList& files :
         {QStringList{m.folder + QStringLiteral("/manca.pdf"), m.packingList, m.output},
          QStringList{damaged, m.packingList, m.output},
          QStringList{m.deliveryNote, m.packingList, m.folder + QStringLiteral("/manca/unione.pdf")}}) {
        // A new facade is built each round, so no state carries over from the previous run.
        TQPDFFacadeLocale failing;
        failing.setProgram(PdfFixtures::qpdfProgram());
        setFiles(failing, files[0], files[1], files[2]);
        EXPECT_EQ(raised([&] { failing.run(); }), QStringLiteral("Errore generico durante l'unione"))
            << files.join(QLatin1Char(',')).toStdString();
    }
}

TEST(PdfMergeFacades, LocalPdfillGetsMergeAndThePathsAsTheyAre) {
    MergeFolder m;
    // The program is placed in the root folder, and recordedArguments reads back from that same
    // folder.
    const QString program = PdfFixtures::standInPdfill(m.root.path());
    TPDFillFacadeLocale pdfill;
    pdfill.setProgram(program);
    setFiles(pdfill, m.deliveryNote, m.packingList, m.output);
    pdfill.check();
    pdfill.run();
    // "merge" comes first, then each path as a single argument, with its blanks and apostrophe
    // unquoted.
    EXPECT_EQ(PdfFixtures::recordedArguments(m.root.path()),
              QStringList({QStringLiteral("merge"), m.deliveryNote, m.packingList, m.output}));
    // The output is expected to be byte for byte the delivery note.
    EXPECT_EQ(contents(m.output), contents(m.deliveryNote));
}

TEST(PdfMergeFacades, LocalProgramsFailUnlessTheyExitWithZero) {
    TestFolder folder;
    struct Case {
        const char* name;
        QByteArray script;
        bool executable;
        bool merged;
    };
    // Only a zero exit counts as merged. Exit 3, death by signal and a file that cannot be
    // executed all fail.
    const Case cases[] = {
        {"exit 0", "#!/bin/sh\nexit 0\n", true, true},
        {"exit 1", "#!/bin/sh\nexit 1\n", true, false},
        {"qpdf's warnings, exit 3", "#!/bin/sh\nexit 3\n", true, false},
        {"killed", "#!/bin/sh\nkill -KILL $$\n", true, false},
        {"cannot be started", "#!/bin/sh\nexit 0\n", false, false},
    };
    for (const Case& c : cases) {
        // The script name comes from the case name with blanks replaced by underscores; for
        // example, "exit 1" becomes "exit_1".
        const QString program =
            folder.file(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(c.script);
        script.close();
        if (c.executable)
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        // Both local facades run the same script, so the exit rule must hold for each of them.
        std::vector<std::unique_ptr<PdfMergeFacade>> facades;
        facades.push_back(pdfillLocale(program));
        facades.push_back(qpdfLocale(program));
        for (const auto& facade : facades) {
            // The paths do not exist, yet "exit 0" expects no error, so run() judges the local
            // program by its exit code alone.
            setFiles(*facade, QStringLiteral("/a.pdf"), QStringLiteral("/b.pdf"), QStringLiteral("/c.pdf"));
            EXPECT_EQ(raised([&] { facade->run(); }),
                      c.merged ? QString() : QStringLiteral("Errore generico durante l'unione"))
                << c.name;
        }
    }
}

TEST(PdfMergeFacades, RestServicesPostToTheirToolsPathAndMerge) {
    LoopbackHttpPeer peer;
    // The peer answers as the QPDF service does; expectMerged below shows that it writes the
    // merged output.
    peer.respond(PdfFixtures::qpdfService());
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(peer.port());
    struct Case {
        const char* name;
        std::function<std::unique_ptr<PdfMergeFacade>()> make;
        std::string path;
    };
    // A trailing slash on the base must not double the slash, and a path in the base is kept as a
    // prefix of the tool's path.
    const Case cases[] = {
        {"PDFill, base with a slash",
         [&] { return pdfillRest(7, base + QStringLiteral("/"), QStringLiteral("p")); }, "/Pdfill/UnionePdf"},
        {"QPDF, base with a path", [&] { return qpdfRest(7, base + QStringLiteral("/servizi")); },
         "/servizi/Qpdf/UnionePdf"},
    };
    for (const Case& c : cases) {
        MergeFolder m;
        auto facade = c.make();
        setFiles(*facade, m.deliveryNote, m.packingList, m.output);
        facade->check();
        facade->run();
        m.expectMerged();

        // Only the latest request is examined, because one peer serves both cases.
        const auto request = peer.requests().back();
        EXPECT_EQ(request.method, "POST") << c.name;
        EXPECT_EQ(request.path, c.path) << c.name;
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_EQ(request.header("Accept"),
                  "text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,*/*;q=0.8");
        EXPECT_EQ(request.header("Accept-Charset"), "utf-8");
        EXPECT_EQ(request.header("User-Agent"),
                  "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
                  "Chrome/52.0.2743.116 Safari/537.36");
        // No credentials are expected.
        EXPECT_EQ(request.header("Authorization"), "");
        // The program on the server is not sent.
        EXPECT_EQ(request.body, QStringLiteral(R"({"UtenteId":7,"Ditta":"Demo S.r.l.","FileInput1":"%1",)"
                                               R"("FileInput2":"%2","FileOutput":"%3"})")
                                    .arg(m.deliveryNote, m.packingList, m.output)
                                    .toUtf8())
            << c.name;
    }
}

TEST(PdfMergeFacades, RestAnswersAreReadAsTheServiceMeansThem) {
    // This is the fallback message for any answer whose meaning cannot be read.
    const QString unknown = QStringLiteral("Esecuzione non riuscita a causa di un errore sconosciuto");
    struct Case {
        const char* name;
        int status;
        const char* body;
        QString expected; // empty: merged
    };
    // Status must be a JSON string holding a number: "0" means merged whatever the text, and any
    // other number raises Messaggio, or the fallback when Messaggio is empty. Messaggio must be
    // present even on success. The HTTP status is judged first, so a 500 with a success body still
    // raises "HTTP 500".
    const Case cases[] = {
        {"0 with a text", 200, R"({"Status":"0","Messaggio":"Unione eseguita"})", {}},
        {"1 with its message", 200, R"({"Status":"1","Messaggio":"File input 1 non trovato"})",
         QStringLiteral("File input 1 non trovato")},
        {"1 without a message", 200, R"({"Status":"1","Messaggio":""})", unknown},
        {"not JSON", 200, "<html>Errore</html>", unknown},
        {"no Messaggio", 200, R"({"Status":"0"})", unknown},
        {"a number, not a text", 200, R"({"Status":0,"Messaggio":""})", unknown},
        {"a status that is no number", 200, R"({"Status":"KO","Messaggio":""})", unknown},
        {"an empty status", 200, R"({"Status":"","Messaggio":"fatto"})", unknown},
        {"HTTP 500", 500, R"({"Status":"0","Messaggio":""})", QStringLiteral("HTTP 500")},
    };
    for (const Case& c : cases) {
        // A new peer is made for each case, so each one answers with its own status and body.
        LoopbackHttpPeer peer;
        peer.answer(c.status, c.body);
        auto facade = qpdfRest(7, QStringLiteral("http://127.0.0.1:%1").arg(peer.port()));
        setFiles(*facade, QStringLiteral("/a.pdf"), QStringLiteral("/b.pdf"), QStringLiteral("/c.pdf"));
        EXPECT_EQ(raised([&] { facade->run(); }), c.expected) << c.name;
    }
}

TEST(PdfMergeFacades, RestTransportErrorsAreRaisedAsTheyCame) {
    // Nobody listening.
    const int refused = LoopbackHttpPeer::refusedPort();
    auto facade = pdfillRest(7, QStringLiteral("http://127.0.0.1:%1").arg(refused), QStringLiteral("p"));
    setFiles(*facade, QStringLiteral("/a.pdf"), QStringLiteral("/b.pdf"), QStringLiteral("/c.pdf"));
    const QString error = raised([&] { facade->run(); });
    // Only the port is checked in the message, since the rest of the text comes from the
    // transport.
    EXPECT_TRUE(error.contains(QString::number(refused))) << error.toStdString();

    // A service that takes the request and falls silent.
    LoopbackHttpPeer silent(LoopbackHttpPeer::Behaviour::Silent);
    auto waiting = qpdfRest(7, QStringLiteral("http://127.0.0.1:%1").arg(silent.port()));
    // The expected message names 300 ms, so the second value is the one that bounds the wait for
    // an answer.
    waiting->setTimeouts(1000, 300);
    setFiles(*waiting, QStringLiteral("/a.pdf"), QStringLiteral("/b.pdf"), QStringLiteral("/c.pdf"));
    EXPECT_EQ(raised([&] { waiting->run(); }), QStringLiteral("Read timed out after 300 ms"));
}

} // namespace
