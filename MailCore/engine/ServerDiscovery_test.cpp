/*
 * Tests discovery from end to end against a DNS server and an HTTPS server run by the fixture,
 * plus the table of known services on its own. Each fixture test fills tables of MX hosts,
 * documents and resolving names, then calls discovery through an environment that points at these
 * servers. The order of preference is checked by letting several sources answer and looking at
 * which one won. Query and connection counts show that nothing was sent where nothing should be.
 * The server handlers and the lookups run beside the test, so a mutex guards the tables they
 * share.
 */
#include "engine/ServerDiscovery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "model/ProviderPreset.h"
#include "platform/DNS.h"
#include "tests/support/DNSServer.h"
#include "tests/support/DiscoveryPrinting.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/TestCA.h"

namespace quillmere {
namespace {

using testing::DNSQuery;
using testing::DNSServer;
using testing::HttpsServer;
using testing::RecordedRequest;
using testing::TestCA;
using Settings = ServerDiscovery::Settings;
using Source = Settings::Source;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Builds a document that is valid for both server types. An empty `displayName` leaves the whole
// element out, and the placeholder in the user name is not part of a host, so it does not make the
// document unusable.
std::string config(const std::string& imapHost, const std::string& smtpHost, const std::string& displayName = "") {
  return "<clientConfig version=\"1.1\"><emailProvider id=\"x\">" +
         (displayName.empty() ? "" : "<displayName>" + displayName + "</displayName>") +
         "<incomingServer type=\"imap\"><hostname>" + imapHost +
         "</hostname><port>993</port><socketType>SSL</socketType><username>%EMAILADDRESS%</username></incomingServer>"
         "<outgoingServer type=\"smtp\"><hostname>" + smtpHost +
         "</hostname><port>465</port><socketType>SSL</socketType></outgoingServer></emailProvider></clientConfig>";
}

HttpsServer::Reply ok(std::string body) { return {.status = 200, .headers = {}, .body = std::move(body), .silent = false}; }
HttpsServer::Reply status(int code, std::vector<std::pair<std::string, std::string>> headers = {}) {
  return {.status = code, .headers = std::move(headers), .body = "", .silent = false};
}
// Makes the server withhold its answer, for lookups that can end only by a stop or a time limit.
HttpsServer::Reply silent() { return {.status = 200, .headers = {}, .body = "", .silent = true}; }

// A DNS server that answers MX questions from a table, an HTTPS server that
// serves documents by path after an optional delay, and a table of host
// names that resolve. Every host's documents are served under
// "/<host>/...", the public database under "/ispdb/v1.1/".
class ServerDiscoveryTest : public ::testing::Test {
 protected:
  // Trust in the test authority is set up before any request, since discovery fetches over https
  // and the server's certificate comes from that authority.
  void SetUp() override {
    auto& ca = TestCA::shared();
    ca.trust();
    web_ = std::make_unique<HttpsServer>(ca.localhost().certificateFile, ca.localhost().keyFile);
    web_->setHandler([this](const RecordedRequest& request) {
      // What `serve` did not register gets a 404, so a test lists only the documents that exist.
      std::pair<HttpsServer::Reply, std::chrono::milliseconds> entry{status(404), 0ms};
      {
        // The entry is copied out and the lock released before the sleep; otherwise one delayed
        // document would hold up every other request and the resolver table too.
        std::lock_guard guard(lock_);
        if (auto found = documents_.find(request.target); found != documents_.end()) entry = found->second;
      }
      std::this_thread::sleep_for(entry.second);
      return entry.first;
    });
    dns_.setHandler([this](const DNSQuery& query) -> std::optional<std::string> {
      std::lock_guard guard(lock_);
      auto found = mx_.find(query.name);
      // Type 15 is MX. Other types and domains missing from the table get a reply without records.
      if (query.type != 15 || found == mx_.end()) return DNSServer::replyStart(query, 3, 0);
      std::string reply = DNSServer::replyStart(query, 0, static_cast<std::uint16_t>(found->second.size()));
      // Hosts get preferences 10, 20, 30 and so on. Lower numbers are preferred in DNS, so the
      // order in the table is the order of preference discovery sees.
      std::uint16_t preference = 10;
      for (const auto& host : found->second) {
        reply += DNSServer::record(15, DNSServer::u16(preference) + DNSServer::name(host));
        preference += 10;
      }
      return reply;
    });
    // The resolver's servers are shared state, not part of the environment, which is why
    // `TearDown` has to reset them.
    DNS::setServers({dns_.address()});

    environment_.mx = [](const std::string& domain, Duration timeLimit) { return DNS::mx(domain, timeLimit); };
    environment_.resolves = [this](const std::string& host) {
      // Called from the thread of the guess lookup, while the test thread may use the same tables.
      std::lock_guard guard(lock_);
      asked_.push_back(host);
      return resolving_.contains(host);
    };
    const std::string origin = "https://localhost:" + std::to_string(web_->port());
    // Moves the host into the path, so one server can play all hosts: "autoconfig.acme.test"
    // becomes "/autoconfig.acme.test" under the local origin, and the document's own path follows
    // it.
    environment_.origin = [origin](const std::string& host) { return origin + "/" + host; };
    environment_.ispdbBase = origin + "/ispdb/v1.1/";
    // Generous limits: a loaded machine must not turn an answer into a time-out.
    environment_.mxTimeLimit = std::chrono::seconds(3);
    environment_.fetchTimeLimit = std::chrono::seconds(15);
  }

  void TearDown() override { DNS::setServers({}); }

  // `path` is compared with the whole request target, so it begins with the host's segment or with
  // "/ispdb". Serving a path again replaces its reply.
  void serve(const std::string& path, HttpsServer::Reply reply, std::chrono::milliseconds delay = 0ms) {
    std::lock_guard guard(lock_);
    documents_[path] = {std::move(reply), delay};
  }
  void setMX(const std::string& domain, std::vector<std::string> hosts) {
    std::lock_guard guard(lock_);
    mx_[domain] = std::move(hosts);
  }
  // Replaces the whole set, so names from an earlier call no longer resolve.
  void setResolving(std::set<std::string> hosts) {
    std::lock_guard guard(lock_);
    resolving_ = std::move(hosts);
  }
  // Returns a copy, since a lookup may append to the original once the lock is released.
  std::vector<std::string> asked() {
    std::lock_guard guard(lock_);
    return asked_;
  }
  std::optional<Settings> discover(std::string_view email) { return ServerDiscovery::discover(email, environment_); }
  // Uses the name "localhost", the one the server's certificate was issued for.
  std::string url(const std::string& path) const { return web_->url(path, "localhost"); }

  // Guards the four tables that follow. Members are destroyed in reverse order, so both servers go
  // before the tables and the mutex their handlers use.
  std::mutex lock_;
  std::map<std::string, std::pair<HttpsServer::Reply, std::chrono::milliseconds>> documents_;
  std::map<std::string, std::vector<std::string>> mx_;
  std::set<std::string> resolving_;
  std::vector<std::string> asked_;
  DNSServer dns_;
  std::unique_ptr<HttpsServer> web_;
  ServerDiscovery::Environment environment_;
};

TEST_F(ServerDiscoveryTest, ConsumerServicesNeedNoLookup) {
  // The mixed case also shows that the provider is recognised whatever the case of the address.
  const auto settings = discover("Someone@GMAIL.com");
  ASSERT_TRUE(settings);
  const auto preset = *ProviderPreset::preset(Provider::gmail);
  EXPECT_EQ(settings->source, Source::known);
  EXPECT_EQ(settings->provider, Provider::gmail);
  EXPECT_EQ(settings->serviceName, "Gmail");
  EXPECT_EQ(settings->imapHost, preset.imapHost);
  EXPECT_EQ(settings->smtpPort, preset.smtpPort);
  EXPECT_EQ(settings->passwordURL, preset.appPasswordURL);
  EXPECT_EQ(discover("someone@outlook.com")->serviceName, "Outlook");

  // All three stay untouched because the preset is returned before the MX query and before any
  // lookup thread starts.
  EXPECT_EQ(dns_.queryCount(), 0);
  EXPECT_EQ(web_->connectionCount(), 0);
  EXPECT_TRUE(asked().empty());
}

TEST_F(ServerDiscoveryTest, ADomainWithoutADotSendsNothing) {
  // The last non-empty piece is "localhost", "intranet", nothing, nothing and "user" in turn; none
  // of them has a dot.
  for (const char* text : {"user@localhost", "intranet", "", "@@", "user@"}) {
    EXPECT_FALSE(discover(text)) << text;
  }
  EXPECT_EQ(dns_.queryCount(), 0);
  EXPECT_EQ(web_->connectionCount(), 0);
  EXPECT_TRUE(asked().empty());

  // Text without "@" but with a dot is looked up as a domain.
  EXPECT_FALSE(discover("example.org"));
  EXPECT_GT(dns_.queryCount(), 0);
}

TEST_F(ServerDiscoveryTest, MXHostsOfAHostingServiceGiveItsRowBeforeAnyFile) {
  // The answers are in capitals here, yet the service must still be recognised. The file served
  // next would win if MX hosts were not checked first.
  setMX("shop.example", {"ASPMX.L.GOOGLE.COM", "alt1.aspmx.l.google.com"});
  serve("/autoconfig.shop.example/mail/config-v1.1.xml", ok(config("imap.elsewhere.net", "smtp.elsewhere.net")));

  // The domain is lowercased before the query, which is how "Shop.Example" finds the
  // "shop.example" entry.
  const auto settings = discover("me@Shop.Example");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->source, Source::mx);
  EXPECT_EQ(settings->serviceName, "Google Workspace");
  EXPECT_EQ(settings->provider, Provider::gmail);
  EXPECT_EQ(settings->imapHost, "imap.gmail.com");
  EXPECT_EQ(web_->connectionCount(), 0);
}

// Needs no servers: `knownService` works on a list of host names alone.
TEST(ServerDiscoveryRulesTest, KnownServiceRows) {
  struct Case {
    std::vector<std::string> mx;
    // Absent where no row may match.
    std::optional<std::string> serviceName;
    std::string imapHost = {};
  };
  // Several rows check that the regional part is carried over: "mx.zoho.com.au" gives
  // "imap.zoho.com.au", and "eu-west-1" moves from the MX host into the IMAP host. "notgoogle.com"
  // checks that a suffix matches only at a dot, not in the middle of a label.
  const std::vector<Case> cases = {
      {{"contoso-com.mail.protection.outlook.com"}, "Microsoft 365", "outlook.office365.com"},
      {{"mx.zoho.com.au"}, "Zoho Mail", "imap.zoho.com.au"},
      {{"mx2.zoho.eu", "mx.zoho.com"}, "Zoho Mail", "imap.zoho.eu"},
      {{"mx.zohomail.com"}, "Zoho Mail", "imap.zoho.com"},
      {{"mx1.hostinger.in"}, "Hostinger", "imap.hostinger.in"},
      {{"mx00.ionos.de"}, "IONOS", "imap.ionos.de"},
      {{"mx01.kundenserver.de"}, "IONOS", "imap.ionos.de"},
      {{"mx00.ionos.co.uk"}, "IONOS", "imap.ionos.co.uk"},
      {{"mx00.perfora.net"}, "IONOS", "imap.ionos.com"},
      {{"inbound-smtp.eu-west-1.amazonaws.com"}, "Amazon WorkMail", "imap.mail.eu-west-1.awsapps.com"},
      // Another host of the cloud provider is not WorkMail; the next one is.
      {{"mail.amazonaws.com", "inbound-smtp.us-west-2.amazonaws.com"}, "Amazon WorkMail",
       "imap.mail.us-west-2.awsapps.com"},
      {{"mail.amazonaws.com"}, std::nullopt},
      {{"mail.amazonaws.com", "mx.yandex.net"}, "Yandex Mail", "imap.yandex.com"},
      // Table order wins over MX preference.
      {{"mx1.privateemail.com", "aspmx.l.google.com"}, "Google Workspace", "imap.gmail.com"},
      {{"mx1.privateemail.com"}, "Namecheap Private Email", "mail.privateemail.com"},
      {{"notgoogle.com"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    // Names the failing row, as the assertions below are the same for every case.
    SCOPED_TRACE(c.mx.empty() ? "(none)" : c.mx.front());
    const auto settings = ServerDiscovery::knownService(c.mx);
    ASSERT_EQ(settings.has_value(), c.serviceName.has_value());
    if (!settings) continue;
    EXPECT_EQ(settings->serviceName, *c.serviceName);
    EXPECT_EQ(settings->imapHost, c.imapHost);
    EXPECT_EQ(settings->source, Source::mx);
  }

  // A service without usable servers still gives a result, marked unsupported and with a note, so
  // it can be told apart from nothing found.
  const auto tuta = ServerDiscovery::knownService({"mail.tutanota.de"});
  ASSERT_TRUE(tuta);
  EXPECT_TRUE(tuta->isUnsupported);
  EXPECT_TRUE(tuta->note);
  const auto proton = ServerDiscovery::knownService({"mail.protonmail.ch"});
  // The server is on the user's own machine, the one row tested here that has a plain connection.
  EXPECT_EQ(proton->imapHost, "127.0.0.1");
  EXPECT_EQ(proton->imapPort, 1143);
  EXPECT_EQ(proton->imapSecurity, ConnectionSecurity::plain);
}

TEST_F(ServerDiscoveryTest, TheDomainsOwnFileBeatsAFasterDatabaseAnswer) {
  // The domain's file is held back until the database has answered, which
  // also shows that the lookups run together. The handler shares what it
  // waits on: a request of a lookup stopped early may reach it late.
  struct Database {
    std::mutex lock;
    std::condition_variable answered;
    bool hasAnswered = false;  // guarded by lock
  };
  auto database = std::make_shared<Database>();
  // Replaces the fixture's handler, so documents added with `serve` would have no effect in this
  // test.
  web_->setHandler([database](const RecordedRequest& request) {
    if (request.target == "/ispdb/v1.1/acme.test") {
      std::lock_guard guard(database->lock);
      database->hasAnswered = true;
      database->answered.notify_all();
      return ok(config("imap.db.test", "smtp.db.test"));
    }
    if (request.target == "/autoconfig.acme.test/mail/config-v1.1.xml") {
      std::unique_lock guard(database->lock);
      // The predicate covers an answer given before the wait began. If the lookups ran one after
      // another, the wait would end after 10 seconds, still inside the 15-second fetch limit, and
      // the last check would fail instead of the test hanging.
      database->answered.wait_for(guard, 10s, [&] { return database->hasAnswered; });
      guard.unlock();
      // Gives the database's answer time to arrive first, so that order of arrival and order of
      // preference differ.
      std::this_thread::sleep_for(100ms);
      return ok(config("imap.acme.test", "smtp.acme.test", "Acme"));
    }
    return status(404);
  });
  // Lets the guess succeed as well, so the file has to win over two other results.
  setResolving({"imap.acme.test", "smtp.acme.test"});

  const auto settings = discover("me@acme.test");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->source, Source::autoconfig);
  EXPECT_EQ(settings->serviceName, "Acme");
  // A late request may still be in the handler, so the flag is read under its lock.
  std::lock_guard guard(database->lock);
  EXPECT_TRUE(database->hasAnswered);
}

TEST_F(ServerDiscoveryTest, TheWellKnownFileWhenTheAutoconfigHostHasNone) {
  serve("/acme.test/.well-known/autoconfig/mail/config-v1.1.xml", ok(config("imap.acme.test", "smtp.acme.test")));
  // A usable answer of lower rank: the second autoconfig URL must be preferred to it.
  serve("/ispdb/v1.1/acme.test", ok(config("imap.db.test", "smtp.db.test")));
  const auto settings = discover("me@acme.test");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->source, Source::autoconfig);
  EXPECT_EQ(settings->imapHost, "imap.acme.test");
}

TEST_F(ServerDiscoveryTest, TheDatabaseRecordOfTheMXDomainFillsInTheAddressDomain) {
  // "mx1.mailhost.example" has the registrable domain "mailhost.example", and only that name has a
  // record; the lookup for "acme.test" itself gets a 404.
  setMX("acme.test", {"mx1.mailhost.example"});
  serve("/ispdb/v1.1/mailhost.example", ok(config("imap.%EMAILDOMAIN%", "smtp.mailhost.example")));
  const auto settings = discover("me@acme.test");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->source, Source::ispdb);
  // The placeholder takes the domain of the address, not the MX domain under which the record was
  // found.
  EXPECT_EQ(settings->imapHost, "imap.acme.test");
  EXPECT_EQ(settings->smtpHost, "smtp.mailhost.example");
}

TEST_F(ServerDiscoveryTest, GuessesFromHostNamesThatResolve) {
  setResolving({"imap.acme.test"});
  auto settings = discover("me@acme.test");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->source, Source::guess);
  EXPECT_EQ(settings->serviceName, "acme.test");
  EXPECT_EQ(settings->imapHost, "imap.acme.test");
  // "smtp.acme.test" does not resolve, so the IMAP name serves for both.
  EXPECT_EQ(settings->smtpHost, "imap.acme.test");
  EXPECT_EQ(settings->smtpPort, 465);
  EXPECT_EQ(settings->note, ServerDiscovery::kGuessNote);

  // "smtp.acme.test" resolves this time but goes unused: its pair is skipped because
  // "imap.acme.test" does not, and the "mail." pair uses one name for both servers.
  setResolving({"mail.acme.test", "smtp.acme.test"});
  settings = discover("me@acme.test");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->imapHost, "mail.acme.test");
  EXPECT_EQ(settings->smtpHost, "mail.acme.test");

  setResolving({});
  EXPECT_FALSE(discover("me@acme.test"));
}

TEST_F(ServerDiscoveryTest, OnlyA200WithAUsableDocumentCounts) {
  auto plain = HttpsServer::plain();
  // This server would hand out a usable document, so a refusal can only come from the missing
  // https.
  plain->setReply(ok(config("imap.acme.test", "smtp.acme.test")));
  serve("/good", ok(config("imap.acme.test", "smtp.acme.test")));
  serve("/missing", status(404));
  // The body is usable, which leaves the status as the only reason to refuse it.
  serve("/error", {.status = 500, .headers = {}, .body = config("imap.acme.test", "smtp.acme.test"), .silent = false});
  serve("/to-good", status(302, {{"Location", url("/good")}}));
  serve("/to-missing", status(301, {{"Location", url("/missing")}}));
  serve("/to-http", status(302, {{"Location", plain->url("/good")}}));
  serve("/loop", status(302, {{"Location", url("/loop")}}));
  serve("/malformed", ok("<clientConfig><emailProvider>"));
  // 50 MiB, far over the 1 MiB that `fetchConfig` accepts.
  serve("/huge", ok(std::string(50 * 1024 * 1024, ' ')));

  auto fetch = [&](const std::string& path) {
    return ServerDiscovery::fetchConfig(url(path), Source::autoconfig, "acme.test", std::chrono::seconds(30));
  };
  EXPECT_TRUE(fetch("/good"));
  EXPECT_TRUE(fetch("/to-good"));
  for (const char* path : {"/missing", "/error", "/to-missing", "/to-http", "/loop", "/malformed", "/huge"}) {
    EXPECT_FALSE(fetch(path)) << path;
  }
  // The redirect to http was refused before connecting, not merely after reading the reply.
  EXPECT_EQ(plain->connectionCount(), 0);
  // Never over plain http, not even the first request.
  EXPECT_FALSE(ServerDiscovery::fetchConfig(plain->url("/good"), Source::autoconfig, "acme.test", std::chrono::seconds(5)));
  EXPECT_EQ(plain->connectionCount(), 0);
  EXPECT_FALSE(ServerDiscovery::fetchConfig("not a url", Source::autoconfig, "acme.test", std::chrono::seconds(5)));
}

TEST_F(ServerDiscoveryTest, AnAnswerEndsTheLookupsStillRunning) {
  // The domain's file answers at once; the database and the well-known file
  // never do. Discovery must not wait for their time limits.
  environment_.fetchTimeLimit = std::chrono::seconds(60);
  // This file comes first both among the two autoconfig URLs and among the four lookups, so
  // neither level has to wait for a silent one before it can stop the rest.
  serve("/autoconfig.acme.test/mail/config-v1.1.xml", ok(config("imap.acme.test", "smtp.acme.test")));
  serve("/acme.test/.well-known/autoconfig/mail/config-v1.1.xml", silent());
  serve("/ispdb/v1.1/acme.test", silent());

  const auto start = Clock::now();
  const auto settings = discover("me@acme.test");
  EXPECT_LT(Clock::now() - start, 20s);  // far below the 60-second limit
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->source, Source::autoconfig);
}

TEST_F(ServerDiscoveryTest, StoppingTheCallerEndsDiscovery) {
  environment_.fetchTimeLimit = std::chrono::seconds(60);
  // With every document silent, no MX entry and no resolving name, nothing but the stop can end
  // discovery before the 60-second limit.
  serve("/autoconfig.acme.test/mail/config-v1.1.xml", silent());
  serve("/acme.test/.well-known/autoconfig/mail/config-v1.1.xml", silent());
  serve("/ispdb/v1.1/acme.test", silent());
  std::stop_source stop;
  // Declared after `stop`, so it is joined before the source it uses is destroyed. The 300 ms let
  // discovery get as far as its fetches.
  std::jthread stopper([&] {
    std::this_thread::sleep_for(300ms);
    stop.request_stop();
  });

  const auto start = Clock::now();
  EXPECT_FALSE(ServerDiscovery::discover("me@acme.test", environment_, stop.get_token()));
  EXPECT_LT(Clock::now() - start, 20s);  // far below the 60-second limit
}

}  // namespace
}  // namespace quillmere
