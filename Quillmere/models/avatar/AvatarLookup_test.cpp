// The network half of sender pictures against an HTTPS server and a DNS
// server on loopback: BIMI records, site icons and their rules, the favicon
// service, Gravatar, and the limits on what strangers' records may make us
// fetch.
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "models/avatar/AvatarLookup.h"
#include "models/testing/AvatarTesting.h"
#include "platform/DNS.h"
#include "platform/DNSMessage.h"
#include "platform/TLSTrust.h"
#include "tests/support/DNSServer.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/Loopback.h"
#include "tests/support/TestCA.h"

namespace quillmere {
namespace {

using testing::DNSQuery;
using testing::DNSServer;
using testing::HttpsServer;
using testing::TestCA;
using testing::encodedImage;
using testing::pngOfWidth;
using testing::svgImage;
using Reply = HttpsServer::Reply;

// The type says PNG unless a test passes another, whatever the body holds; several tests rely on
// the two disagreeing.
Reply image(std::string body, std::string type = "image/png") { return Reply{200, {{"Content-Type", type}}, std::move(body)}; }
Reply page(std::string html) { return Reply{200, {{"Content-Type", "text/html; charset=utf-8"}}, std::move(html)}; }

TEST(AvatarLookupLinkIcons, ScoresAndFilters) {
  struct Case {
    const char* name;
    const char* html;
    std::vector<std::string> expected;
  };
  // The expected order follows from the scores: in the second case "/b.png" has 180 + 1000 = 1180
  // against 32 for "/a.png", and in the SVG case "/v.SVG" has 500 against 192.
  const Case cases[] = {
      {"no link tags", "<html><head><title>x</title></head></html>", {}},
      {"apple-touch-icon before a larger plain icon",
       R"(<link rel="icon" sizes="32x32" href="/a.png"><LINK REL='apple-touch-icon' sizes='180x180' href='/b.png'>)",
       {"/b.png", "/a.png"}},
      {"mask-icon is never a candidate", R"(<link rel="mask-icon" href="/m.svg"><link rel="icon" href="/f.ico">)",
       {"/f.ico"}},
      {"svg adds 500, sizes any counts 0",
       R"(<link rel="icon" sizes="any" href="/v.SVG"><link rel="icon" sizes="192x192" href="/p.png">)",
       {"/v.SVG", "/p.png"}},
      {"equal scores keep page order", R"(<link rel="shortcut icon" href="/1.ico"><link href="/2.ico" rel="icon">)",
       {"/1.ico", "/2.ico"}},
      {"no rel, no href, or rel without icon", R"(<link href="/x.png"><link rel="icon"><link rel="stylesheet" href="/s.css">)",
       {}},
      {"sizes read up to the first x", R"(<link rel="icon" sizes="16x16 32x32" href="/s.png"><link rel="icon" sizes="20" href="/t.png">)",
       {"/t.png", "/s.png"}},
  };
  for (const Case& c : cases) EXPECT_EQ(AvatarLookup::linkIcons(c.html), c.expected) << c.name;
}

TEST(AvatarLookupHash, GravatarHashIsLowerHexSHA256OfTheTrimmedLowerCasedAddress) {
  // The Gravatar test further down has the same hash in its route, so the two must change
  // together.
  const std::string expected = "438c4c7afe600cdf1e455c369bec76dc970fc8ca463447c7b387a347f3c79331";
  EXPECT_EQ(AvatarLookup::gravatarHash("ann@example.org"), expected);
  EXPECT_EQ(AvatarLookup::gravatarHash(" \tAnn@Example.ORG "), expected);
}

TEST(AvatarLookupHost, OnlyPlainHostNamesBuildAnAddress) {
  for (const char* host : {"brand.test", "a-b.example.co.uk", "x9.io"}) EXPECT_TRUE(AvatarLookup::isPlainHostName(host));
  // Put into an address, these would add a path, user information, a port or a query, or bring in
  // bytes outside ASCII or a space.
  for (const char* host : {"", "evil.test/x", "a@b.test", "b.test:99", "b.test?q", "caf\xc3\xa9.fr", "b test"})
    EXPECT_FALSE(AvatarLookup::isPlainHostName(host)) << host;
}

// Gives each test an HTTPS server and a DNS server on loopback. bimiRecords holds the TXT answers
// for brand.test and route sets the reply for one target. All three services in sources point at
// the same server, so targets() is a single log of what was asked for, in order.
class AvatarLookupTest : public ::testing::Test {
 protected:
  // The server's certificate comes from this test authority, which must be trusted before the
  // first HTTPS request.
  static void SetUpTestSuite() { TestCA::shared().trust(); }

  void SetUp() override {
    dns.setHandler([this](const DNSQuery& query) -> std::optional<std::string> {
      std::lock_guard guard(lock);
      // Any other name or record type gets a reply without records, so only brand.test can have a
      // logo.
      if (query.type != DNSMessage::typeTXT || query.name != "default._bimi.brand.test")
        return DNSServer::replyStart(query, 3, 0);
      std::string reply = DNSServer::replyStart(query, 0, static_cast<std::uint16_t>(bimiRecords.size()));
      for (const auto& record : bimiRecords) reply += DNSServer::record(DNSMessage::typeTXT, DNSServer::txtData({record}));
      return reply;
    });
    // The list of servers outlives the fixture, which is why TearDown empties it again.
    DNS::setServers({dns.address()});
    sources.faviconBase = server.url("");
    sources.gravatarBase = server.url("");
    // The domain becomes a part of the path, as in "/site/brand.test/", so one server can play the
    // home page of any domain.
    sources.homePageBase = server.url("/site/");
    sources.requestTimeLimit = std::chrono::seconds(5);
    sources.dnsTimeLimit = std::chrono::seconds(1);
  }
  void TearDown() override { DNS::setServers({}); }

  void route(const std::string& target, Reply reply) { routes.set(target, std::move(reply)); }
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const auto& request : server.requests()) out.push_back(request.target);
    return out;
  }

  std::mutex lock;  // for bimiRecords
  std::vector<std::string> bimiRecords;
  // Declared before routes, which is built on it; members are destroyed in reverse order, so
  // routes goes first.
  HttpsServer server{TestCA::shared().localhost().certificateFile, TestCA::shared().localhost().keyFile};
  testing::Routes routes{server};
  DNSServer dns;
  AvatarSources sources;
};

TEST_F(AvatarLookupTest, BIMIRecordsWithoutVersionOrWithUnsafeLogosAreSkipped) {
  // This server does listen, so a connection count of 0 shows that the http address was refused
  // before connecting.
  auto plain = HttpsServer::plain();
  // The first record has no version, the next three use other schemes, the fifth is plain http and
  // the sixth holds no URL. Only the last one serves, with its version in lower case and its key
  // in upper case, and its first location wins over the second.
  bimiRecords = {
      "l=" + server.url("/unversioned.svg"),
      "v=BIMI1; l=file:///etc/passwd",
      "v=BIMI1; l=ftp://127.0.0.1/logo.png",
      "v=BIMI1;l=dict://127.0.0.1:" + std::to_string(server.port()) + "/d",
      "v=BIMI1; l=" + plain->url("/plain.png"),
      "v=BIMI1; a=; l=not a url",
      "v=bimi1;  L=" + server.url("/Logo.SVG") + " ; l=" + server.url("/second.svg"),
  };
  route("/unversioned.svg", image(svgImage(64), "image/svg+xml"));
  route("/Logo.SVG", image(svgImage(64), "image/svg+xml"));
  route("/second.svg", image(svgImage(64), "image/svg+xml"));

  std::optional<std::string> logo = AvatarLookup::brandPicture("brand.test", sources);
  ASSERT_TRUE(logo);
  EXPECT_EQ(*logo, svgImage(64));
  // A single target shows that neither the skipped records nor "/second.svg" led to a request.
  EXPECT_EQ(targets(), std::vector<std::string>{"/Logo.SVG"});
  EXPECT_EQ(plain->connectionCount(), 0);
  const auto requests = server.requests();
  EXPECT_EQ(requests.front().header("User-Agent").value_or(""), AvatarLookup::kUserAgent);
}

TEST_F(AvatarLookupTest, LogoThatDoesNotDecodeMovesToTheNextRecordThenToTheSite) {
  bimiRecords = {"v=BIMI1; l=" + server.url("/broken.png"), "v=BIMI1; l=" + server.url("/good.png")};
  route("/broken.png", image("\x89PNG broken"));
  // A width of 40 is enough here: a BIMI logo only has to decode, while a site icon of that width
  // would be turned down.
  route("/good.png", image(pngOfWidth(40)));
  EXPECT_EQ(AvatarLookup::bimiLogo("brand.test", sources), pngOfWidth(40));

  // Now both records fail, one at decoding and one by its status. No home page is routed either,
  // so the lookup ends at the touch icon beside it.
  route("/good.png", Reply{500, {}, ""});
  route("/site/brand.test/apple-touch-icon.png", image(pngOfWidth(180)));
  EXPECT_EQ(AvatarLookup::brandPicture("brand.test", sources), pngOfWidth(180));
}

TEST_F(AvatarLookupTest, SiteIconsAreTriedByScoreWithTheirSizeRules) {
  // The scores are 1180 for "touch.png", 32 for "small.png" and 0 for "big.png", which has no
  // sizes; that is the order of the requests expected below.
  route("/site/brand.test/",
        page(R"(<head><link rel="icon" sizes="32x32" href="/i/small.png">)"
             R"(<link rel="apple-touch-icon" sizes="180x180" href="touch.png">)"
             R"(<link rel="mask-icon" href="/i/mask.svg"><link rel="icon" href="/i/big.png?a=1&amp;b=2"></head>)"));
  // One pixel short of kMinimumIconWidth, so the best score alone does not win; "big.png" has
  // exactly 96 and is taken although it comes last.
  route("/site/brand.test/touch.png", image(pngOfWidth(95)));
  route("/i/small.png", image(pngOfWidth(32)));
  // Routed with a bare "&": the request finds it only if the "&amp;" of the page was decoded.
  route("/i/big.png?a=1&b=2", image(pngOfWidth(96)));
  route("/i/mask.svg", image(svgImage(300), "image/svg+xml"));

  EXPECT_EQ(AvatarLookup::siteIcon("brand.test", sources), pngOfWidth(96));
  // "touch.png" is resolved beside the home page and "/i/..." from the root of the server. The
  // mask icon would pass the size rule but is not asked for.
  EXPECT_EQ(targets(), (std::vector<std::string>{"/site/brand.test/", "/site/brand.test/touch.png", "/i/small.png",
                                                 "/i/big.png?a=1&b=2"}));
}

TEST_F(AvatarLookupTest, SVGIconOfAnySizeAndTheContentTypeRule) {
  // The SVG scores 500 and the other icon 0, so it is tried first although it comes second on the
  // page, and its success ends the lookup.
  route("/site/brand.test/", page(R"(<link rel="icon" href="/favicon.ico"><link rel="icon" href="/l.svg">)"));
  route("/l.svg", image(svgImage(16), "text/plain"));  // the extension says SVG
  route("/favicon.ico", image(pngOfWidth(128), "text/html"));  // neither type nor extension
  EXPECT_EQ(AvatarLookup::siteIcon("brand.test", sources), svgImage(16));
  EXPECT_EQ(targets(), (std::vector<std::string>{"/site/brand.test/", "/l.svg"}));
}

TEST_F(AvatarLookupTest, WithoutAHomePageTheTouchIconAndThenTheFaviconServiceAreTried) {
  // The "image/png" type gets this body past the type rule; it is turned down when it does not
  // decode.
  route("/site/brand.test/apple-touch-icon.png", image("not a picture"));
  // One pixel below kMinimumFaviconWidth. The same target is routed again with 64 below, where it
  // is accepted.
  route("/s2/favicons?domain=brand.test&sz=128", image(pngOfWidth(63)));
  EXPECT_FALSE(AvatarLookup::brandPicture("brand.test", sources));
  EXPECT_EQ(targets(), (std::vector<std::string>{"/site/brand.test/", "/site/brand.test/apple-touch-icon.png",
                                                 "/s2/favicons?domain=brand.test&sz=128"}));

  route("/s2/favicons?domain=brand.test&sz=128", image(pngOfWidth(64)));
  EXPECT_EQ(AvatarLookup::brandPicture("brand.test", sources), pngOfWidth(64));
}

TEST_F(AvatarLookupTest, ADomainThatIsNoPlainHostNameBuildsNoAddress) {
  EXPECT_FALSE(AvatarLookup::brandPicture("brand.test/../x", sources));
  EXPECT_FALSE(AvatarLookup::brandPicture("evil.test?x=", sources));
  // The BIMI record is still looked up for such a domain, but by DNS; no HTTP request reaches the
  // site or the favicon service.
  EXPECT_TRUE(targets().empty());
}

TEST_F(AvatarLookupTest, GravatarAsksForTheHashWithoutADefaultPicture) {
  // The route includes the query, so a different hash, size or default would not find it. The
  // address is asked for in mixed case below and must give the same hash.
  route("/avatar/438c4c7afe600cdf1e455c369bec76dc970fc8ca463447c7b387a347f3c79331?d=404&s=160",
        image(encodedImage(160, 160, "JPEG"), "image/jpeg"));
  EXPECT_EQ(AvatarLookup::gravatar("Ann@Example.org", sources), encodedImage(160, 160, "JPEG"));
  EXPECT_FALSE(AvatarLookup::gravatar("nobody@example.org", sources));  // 404
}

TEST_F(AvatarLookupTest, BodiesStopAtTheirLimit) {
  // Ten megabytes in pieces: the transfer is cut at the cap, not read whole.
  auto sent = std::make_shared<std::atomic<std::size_t>>(0);
  Reply huge{200, {{"Content-Type", "image/png"}}, "", false, 10'000'000};
  // The lambda is copied with the reply when the route is set, so the counter sits behind a shared
  // pointer for the copies to count in together.
  huge.morePieces = [sent] {
    if (*sent >= 10'000'000) return std::string();
    *sent += 100'000;
    return std::string(100'000, 'x');
  };
  route("/huge.png", huge);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(AvatarLookup::fetch(server.url("/huge.png"), AvatarLookup::kPictureLimit, true, sources));
  // Four seconds is less than the request time limit of five set in SetUp, so a refusal that came
  // from the timeout would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));

  // Fewer bytes than the limit pass; exactly the limit does not.
  route("/limit", image(std::string(999, 'a')));
  // With a limit of 1000, fetch allows the response 999 bytes: the first body just fits and the
  // second is one byte too long.
  EXPECT_TRUE(AvatarLookup::fetch(server.url("/limit"), 1000, true, sources));
  route("/limit", image(std::string(1000, 'a')));
  EXPECT_FALSE(AvatarLookup::fetch(server.url("/limit"), 1000, true, sources));
}

TEST_F(AvatarLookupTest, UnreachableHostsGiveNothing) {
  const std::string closed = "https://127.0.0.1:" + std::to_string(testing::unusedLoopbackPort());
  sources.faviconBase = closed;
  sources.gravatarBase = closed;
  // The domain is appended directly to this base, so the "/" is needed to keep it out of the port.
  sources.homePageBase = closed + "/";
  EXPECT_FALSE(AvatarLookup::brandPicture("brand.test", sources));
  EXPECT_FALSE(AvatarLookup::gravatar("ann@example.org", sources));
}

}  // namespace
}  // namespace quillmere
