#include "services/ZelkoDeskRest.h"
#include "tests/services/ZelkoDeskFixture.h"
#include "tests/support/LoopbackHttpPeer.h"

#include <optional>
#include <ostream>
#include <string_view>

using namespace corvelane;
using test::LoopbackHttpPeer;

namespace {

class ZelkoDeskRestTest : public test::ZelkoDeskFixture {
protected:
    // A DAO ready to code subjects on `port`, the silence limit short.
    std::unique_ptr<TDAOMittenteZelkoDesk> codingDao(int port) {
        auto dao = connectedDao();
        dao->setRestEndpoint(port, 10000, 300);
        dao->loadRestSettings();
        dao->loadOperatorAddress();
        return dao;
    }
};

TEST_F(ZelkoDeskRestTest, PostsTheSubjectAsTheServerReadsIt) {
    context->SettaValoreTabX(QStringLiteral("CodSoggNomeOperatore"), QStringLiteral("Logistica Nord"), false);
    LoopbackHttpPeer peer;
    peer.answer(200, R"({"Status":"1","Messaggio":""})");
    auto dao = codingDao(peer.port());
    dao->codeSubject(QStringLiteral("C'1"), QStringLiteral("Caffè \"Nero\" \\ € Ωμέγα"));

    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/anagrafiche/codificasoggetto");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.header("Accept"),
              "text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,*/*;q=0.8");
    EXPECT_EQ(r.header("Accept-Charset"), "utf-8");
    EXPECT_EQ(r.header("User-Agent"),
              "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/52.0.2743.116 Safari/537.36");
    EXPECT_EQ(r.header("Authorization"), "");
    EXPECT_EQ(r.body, QStringLiteral(R"({"RagSoc":"Caffè \"Nero\" \\ € Ωμέγα","Provincia":"MI",)"
                                     R"("Indirizzo":"C/o Logistica Nord Via Scarpe 1","Cap":"20100",)"
                                     R"("Localita":"Milano","Nazione":"I","CodiceEsterno":"C'1",)"
                                     R"("CodiceCommittente":"COMM1","FlagMittente":1})")
                          .toUtf8());
    // The Convegno password goes nowhere.
    EXPECT_FALSE(r.body.contains("segreta"));
}

struct Answer {
    const char* name;
    LoopbackHttpPeer::Behaviour behaviour;
    int status;
    const char* body;
    const char* error; // "" when the subject is coded; a prefix for transport errors
};

void PrintTo(const Answer& a, std::ostream* out) {
    *out << a.name;
}

class ZelkoDeskAnswer : public ZelkoDeskRestTest, public testing::WithParamInterface<Answer> {};

TEST_P(ZelkoDeskAnswer, RaisesWhatTheAnswerSays) {
    const Answer& a = GetParam();
    std::optional<LoopbackHttpPeer> peer;
    int port = LoopbackHttpPeer::refusedPort();
    if (std::string_view(a.name) != "refused_port") {
        peer.emplace(a.behaviour);
        peer->answer(a.status, a.body);
        port = peer->port();
    }
    auto dao = codingDao(port);
    const QString error = errorOf([&] { dao->codeSubject(QStringLiteral("E1"), QStringLiteral("Uno")); });
    if (*a.error) {
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(a.error))) << error.toStdString();
    } else {
        EXPECT_EQ(error, QString());
    }
}

const Answer kAnswers[] = {
    {"coded", LoopbackHttpPeer::Behaviour::Answer, 200, R"({"Status":"1","Messaggio":"ok"})", ""},
    {"refused_with_text", LoopbackHttpPeer::Behaviour::Answer, 200,
     R"({"Status":"0","Messaggio":"Codice esterno già presente"})", "Codice esterno già presente"},
    {"refused_without_text", LoopbackHttpPeer::Behaviour::Answer, 200, R"({"Status":"0","Messaggio":""})",
     "Errore sconosciuto"},
    {"not_json", LoopbackHttpPeer::Behaviour::Answer, 200, "<html>ok</html>", "Errore sconosciuto"},
    {"empty", LoopbackHttpPeer::Behaviour::Answer, 200, "", "Errore sconosciuto"},
    {"missing_message", LoopbackHttpPeer::Behaviour::Answer, 200, R"({"Status":"1"})", "Errore sconosciuto"},
    {"numeric_status", LoopbackHttpPeer::Behaviour::Answer, 200, R"({"Status":1,"Messaggio":""})",
     "Errore sconosciuto"},
    {"array", LoopbackHttpPeer::Behaviour::Answer, 200, R"(["Status","1"])", "Errore sconosciuto"},
    {"http_500", LoopbackHttpPeer::Behaviour::Answer, 500, R"({"Status":"1","Messaggio":""})",
     "Richiesta REST (LuceroLogSrv) fallita HTTP 500"},
    {"refused_port", LoopbackHttpPeer::Behaviour::Answer, 0, "",
     "Richiesta REST (LuceroLogSrv) fallita Failed to connect"},
    {"silent", LoopbackHttpPeer::Behaviour::Silent, 0, "",
     "Richiesta REST (LuceroLogSrv) fallita Read timed out after 300 ms"},
    {"closed", LoopbackHttpPeer::Behaviour::Close, 0, "",
     "Richiesta REST (LuceroLogSrv) fallita Empty reply"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ZelkoDeskAnswer, testing::ValuesIn(kAnswers),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ZelkoDeskRest, UrlFromTheServerSetting) {
    const struct {
        const char* server;
        const char* url; // "" when refused
    } cases[] = {
        {"127.0.0.1", "http://127.0.0.1:8080/anagrafiche/codificasoggetto"},
        {"zelko-srv.lan", "http://zelko-srv.lan:8080/anagrafiche/codificasoggetto"},
        {"SRV01", "http://SRV01:8080/anagrafiche/codificasoggetto"},
        {"fe80::1", "http://[fe80::1]:8080/anagrafiche/codificasoggetto"},
        {"", ""},
        {"http://srv", ""},
        {"srv:9090", ""},
        {"srv/anagrafiche", ""},
        {"user@srv", ""},
        {"srv?x=1", ""},
        {"srv#a", ""},
        {"srv ", ""},
        {"-srv", ""},
        {"sérv", ""},
        {"srv..lan", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        QString url, error;
        try {
            url = ZelkoDeskRest::codingUrl(QString::fromUtf8(c.server));
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(url, QString::fromUtf8(c.url));
        if (!*c.url) {
            EXPECT_EQ(error, QStringLiteral("Indirizzo del Server Rest ZelkoDesk non valido: \"%1\"")
                                 .arg(QString::fromUtf8(c.server)));
        }
    }
}

} // namespace
