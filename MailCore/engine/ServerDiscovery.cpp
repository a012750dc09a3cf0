/*
 * Turns an email address into proposed mail server settings, going from the cheapest source to the
 * least certain. The address's domain is first matched against built-in presets, then its MX hosts
 * against known services; either match returns at once. Otherwise four lookups start together on
 * their own threads, and their results are read in a fixed order of preference, not in order of
 * arrival. The autoconfig lookup uses the same scheme inside itself for its two URLs. A stop
 * request travels down through the nested lookups to the HTTP request.
 */
#include "engine/ServerDiscovery.h"

#include <future>
#include <thread>

#include "base/Sender.h"
#include "base/Unicode.h"
#include "model/ProviderPreset.h"
#include "platform/DNS.h"
#include "platform/Http.h"

namespace quillmere {
namespace {

using Settings = ServerDiscovery::Settings;

// A lookup that runs on a thread of its own as a child of the calling one.
// It always ends before the object goes away (joined, after a stop request
// when still running), so no lookup outlives the call that started it.
class ChildLookup {
 public:
  using Body = std::function<std::optional<Settings>(std::stop_token)>;

  // Starts the thread at once, so building several lookups in a row makes them run side by side.
  // The promise moves into the thread and the future stays here.
  explicit ChildLookup(Body body) {
    std::promise<std::optional<Settings>> promise;
    result_ = promise.get_future();
    thread_ = std::jthread([body = std::move(body), promise = std::move(promise)](std::stop_token stop) mutable {
      std::optional<Settings> settings;
      try {
        settings = body(stop);
      } catch (...) {
        // Discovery never fails: a lookup that throws found nothing.
      }
      // Reached after a throw as well, with `settings` still empty; without a value here,
      // `result()` would throw a broken-promise error instead of giving none.
      promise.set_value(std::move(settings));
    });
  }

  // Blocks until the body has ended. A future gives up its value once, so call this a single time
  // per lookup.
  std::optional<Settings> result() { return result_.get(); }
  // Only asks: the thread ends when its body notices the token.
  void cancel() { thread_.request_stop(); }

 private:
  std::future<std::optional<Settings>> result_;
  std::jthread thread_;  // declared last: joined before the future goes
};

// Waits for the lookups in order and takes the first that found settings;
// the others are stopped, and all have ended when this returns. Stopping
// `stop` stops them all.
std::optional<Settings> firstInOrder(std::vector<std::unique_ptr<ChildLookup>>& lookups, std::stop_token stop) {
  auto cancelAll = [&] {
    for (auto& lookup : lookups) lookup->cancel();
  };
  // Runs at once, on this thread, when `stop` was already requested before this point.
  std::stop_callback onStop(stop, cancelAll);
  std::optional<Settings> found;
  for (auto& lookup : lookups) {
    // A later lookup's answer waits until every earlier one has come back empty: a guess ready in
    // 50 ms still loses to an autoconfig file that takes two seconds.
    if ((found = lookup->result())) break;
  }
  cancelAll();
  lookups.clear();
  // A stop wins even over settings already found, so a stopped caller gets none.
  if (stop.stop_requested()) return std::nullopt;
  return found;
}

Settings knownSettings(Provider provider, const ProviderPreset& preset) {
  Settings settings;
  settings.provider = provider;
  settings.serviceName = std::string(displayName(provider));
  settings.imapHost = preset.imapHost;
  settings.imapPort = preset.imapPort;
  settings.imapSecurity = ConnectionSecurity::tls;
  settings.smtpHost = preset.smtpHost;
  settings.smtpPort = preset.smtpPort;
  settings.smtpSecurity = preset.smtpSecurity;
  settings.passwordURL = preset.appPasswordURL;
  settings.source = Settings::Source::known;
  return settings;
}

}  // namespace

std::optional<std::string> ServerDiscovery::registrableDomain(std::string_view host) {
  // rootDomain reads the domain of an address.
  return Sender::rootDomain("@" + std::string(host));
}

std::string_view rawValue(ServerDiscovery::Settings::Source source) {
  switch (source) {
    case Settings::Source::known: return "known";
    case Settings::Source::mx: return "mx";
    case Settings::Source::autoconfig: return "autoconfig";
    case Settings::Source::ispdb: return "ispdb";
    case Settings::Source::guess: return "guess";
  }
  // Reached only by a value outside the enumerators; leaving `default` out of the switch lets
  // compilers warn when a new source has no case.
  return "guess";
}

// Fills in only the three functions; the database address and both time limits keep their member
// defaults.
ServerDiscovery::Environment ServerDiscovery::Environment::standard() {
  Environment environment;
  environment.mx = [](const std::string& domain, Duration timeLimit) { return DNS::mx(domain, timeLimit); };
  environment.resolves = [](const std::string& host) { return DNS::resolves(host); };
  environment.origin = [](const std::string& host) { return "https://" + host; };
  return environment;
}

std::optional<ServerDiscovery::Settings> ServerDiscovery::discover(std::string_view email, const Environment& environment,
                                                                   std::stop_token stop) {
  std::string_view lastPiece;
  for (std::string_view rest = email; !rest.empty();) {
    const auto at = rest.find('@');
    if (at != 0) lastPiece = rest.substr(0, at);
    if (at == std::string_view::npos) break;
    rest.remove_prefix(at + 1);
  }
  if (lastPiece.empty()) return std::nullopt;
  const std::string domain = Unicode::lowercased(lastPiece);
  // A domain without a dot cannot be looked up; nothing is sent for it.
  if (domain.find('.') == std::string::npos) return std::nullopt;

  const Provider provider = ProviderPreset::provider(email);
  // `Provider::imap` stands for no recognised service. A recognised provider without a preset also
  // goes on to the lookups.
  if (provider != Provider::imap) {
    if (auto preset = ProviderPreset::preset(provider)) return knownSettings(provider, *preset);
  }
  if (stop.stop_requested()) return std::nullopt;

  // This call takes no stop token, so a stop made during it takes effect only once it returns,
  // within the MX time limit.
  const std::vector<std::string> mxHosts = environment.mx(domain, environment.mxTimeLimit);
  if (auto known = knownService(mxHosts)) return known;

  std::optional<std::string> mxDomain;
  if (!mxHosts.empty()) {
    mxDomain = registrableDomain(mxHosts.front());
    // With the same domain on both sides, the third lookup would only repeat the second one's
    // request.
    if (mxDomain == domain) mxDomain.reset();
  }

  // The lookups hold references to `domain`, `mxDomain` and `environment`. Declared after the two
  // locals, this vector is destroyed first, which joins the threads before what they read goes
  // away. The order of the pushes is the order of preference.
  std::vector<std::unique_ptr<ChildLookup>> lookups;
  lookups.push_back(std::make_unique<ChildLookup>(
      [&](std::stop_token childStop) { return autoconfig(domain, environment, childStop); }));
  lookups.push_back(std::make_unique<ChildLookup>(
      [&](std::stop_token childStop) { return ispdb(domain, domain, environment, childStop); }));
  lookups.push_back(std::make_unique<ChildLookup>([&](std::stop_token childStop) -> std::optional<Settings> {
    if (!mxDomain) return std::nullopt;
    return ispdb(*mxDomain, domain, environment, childStop);
  }));
  lookups.push_back(
      std::make_unique<ChildLookup>([&](std::stop_token childStop) { return guess(domain, environment, childStop); }));
  return firstInOrder(lookups, stop);
}

std::optional<ServerDiscovery::Settings> ServerDiscovery::autoconfig(const std::string& domain,
                                                                     const Environment& environment,
                                                                     std::stop_token stop) {
  const std::string own = environment.origin("autoconfig." + domain) + "/mail/config-v1.1.xml";
  const std::string wellKnown = environment.origin(domain) + "/.well-known/autoconfig/mail/config-v1.1.xml";
  std::vector<std::unique_ptr<ChildLookup>> fetches;
  // `url` is captured by value because the loop variable changes while earlier threads run; the
  // strings it points to are declared before `fetches` and so outlive them.
  for (const std::string* url : {&own, &wellKnown}) {
    fetches.push_back(std::make_unique<ChildLookup>([&, url](std::stop_token childStop) {
      return fetchConfig(*url, Settings::Source::autoconfig, domain, environment.fetchTimeLimit, childStop);
    }));
  }
  return firstInOrder(fetches, stop);
}

std::optional<ServerDiscovery::Settings> ServerDiscovery::ispdb(const std::string& domain, const std::string& emailDomain,
                                                                const Environment& environment, std::stop_token stop) {
  return fetchConfig(environment.ispdbBase + domain, Settings::Source::ispdb, emailDomain, environment.fetchTimeLimit,
                     stop);
}

std::optional<ServerDiscovery::Settings> ServerDiscovery::guess(const std::string& domain,
                                                                const Environment& environment, std::stop_token stop) {
  const std::pair<std::string, std::string> candidates[] = {{"imap." + domain, "smtp." + domain},
                                                            {"mail." + domain, "mail." + domain}};
  for (const auto& [imapName, smtpName] : candidates) {
    // `resolves` cannot be interrupted, so a stop is noticed only between candidates.
    if (stop.stop_requested()) return std::nullopt;
    if (!environment.resolves(imapName)) continue;
    Settings settings;
    settings.serviceName = domain;
    settings.imapHost = imapName;
    settings.imapPort = 993;
    settings.imapSecurity = ConnectionSecurity::tls;
    // Falls back to the IMAP name when the SMTP name does not resolve: with only "imap.acme.test"
    // known, both hosts become that. In the "mail." pair the names are equal, so no second query
    // is made.
    settings.smtpHost = smtpName == imapName || environment.resolves(smtpName) ? smtpName : imapName;
    settings.smtpPort = 465;
    settings.smtpSecurity = ConnectionSecurity::tls;
    settings.note = kGuessNote;
    settings.source = Settings::Source::guess;
    return settings;
  }
  return std::nullopt;
}

std::optional<ServerDiscovery::Settings> ServerDiscovery::fetchConfig(const std::string& url, Settings::Source source,
                                                                      const std::string& emailDomain, Duration timeLimit,
                                                                      std::stop_token stop) {
  if (stop.stop_requested()) return std::nullopt;
  Http::Request request;
  request.url = url;
  request.timeLimit = timeLimit;
  request.followRedirects = true;
  // Autoconfig documents are a few kilobytes.
  request.maxResponseBytes = 1024 * 1024;
  // Lets a stop end a transfer under way instead of waiting for the time limit.
  request.stop = stop;
  Http::Response response;
  try {
    response = Http::send(request);
  } catch (const Error&) {  // HttpError, TimeoutError, CancelledError
    return std::nullopt;
  }
  // Other success codes, such as 204, count as nothing found too.
  if (stop.stop_requested() || response.status != 200) return std::nullopt;
  return parseConfig(response.body, source, emailDomain);
}

}  // namespace quillmere
