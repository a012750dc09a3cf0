// Prints how long ServerDiscovery::discover takes when every HTTPS endpoint
// accepts the connection and then never answers, with the real time limits
// (3 s for MX, 4 s per document). The lookups run together, so the time is
// bounded by MX plus one document limit, not by their sum. Servers run on
// loopback; host names resolve nowhere.
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/ServerDiscovery.h"
#include "platform/DNS.h"
#include "tests/support/DNSServer.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/TestCA.h"

namespace {

using namespace quillmere;
using quillmere::testing::DNSQuery;
using quillmere::testing::DNSServer;
using quillmere::testing::HttpsServer;

double inSeconds(Duration limit) { return std::chrono::duration<double>(limit).count(); }

double secondsFor(const ServerDiscovery::Environment& environment, bool* found) {
  const auto start = std::chrono::steady_clock::now();
  *found = ServerDiscovery::discover("someone@hanging.example", environment).has_value();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  auto& ca = quillmere::testing::TestCA::shared();
  ca.trust();
  HttpsServer web(ca.localhost().certificateFile, ca.localhost().keyFile);
  web.setReply({.status = 200, .headers = {}, .body = "", .silent = true});

  DNSServer dns;
  DNS::setServers({dns.address()});

  ServerDiscovery::Environment environment = ServerDiscovery::Environment::standard();
  const std::string origin = "https://localhost:" + std::to_string(web.port());
  environment.origin = [origin](const std::string& host) { return origin + "/" + host; };
  environment.ispdbBase = origin + "/ispdb/v1.1/";
  environment.resolves = [](const std::string&) { return false; };

  bool found = false;
  // MX names a host outside the table, so the MX domain's record is fetched too.
  dns.setHandler([](const DNSQuery& query) -> std::optional<std::string> {
    return DNSServer::replyStart(query, 0, 1) +
           DNSServer::record(15, DNSServer::u16(10) + DNSServer::name("mx.hanging-host.example"));
  });
  double seconds = secondsFor(environment, &found);
  std::printf("discover, MX answers, all 4 HTTPS fetches hang: %.2f s (limit per fetch %.0f s, found %s)\n", seconds,
              inSeconds(environment.fetchTimeLimit), found ? "yes" : "no");

  dns.setHandler([](const DNSQuery&) -> std::optional<std::string> { return std::nullopt; });
  seconds = secondsFor(environment, &found);
  std::printf("discover, MX hangs too:                        %.2f s (MX limit %.0f s + fetch limit %.0f s, found %s)\n",
              seconds, inSeconds(environment.mxTimeLimit), inSeconds(environment.fetchTimeLimit), found ? "yes" : "no");
  std::printf("HTTPS connections accepted: %d\n", web.connectionCount());
  DNS::setServers({});
  return 0;
}
