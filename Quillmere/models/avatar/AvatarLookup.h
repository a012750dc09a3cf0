#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Date.h"

namespace quillmere {

// Where sender pictures come from on the network. The hosts are
// configuration, so tests point them at servers of their own.
struct AvatarSources {
  // "https://host[:port]" of the public favicon service (path "/s2/favicons").
  std::string faviconBase = "https://www.google.com";
  // "https://host[:port]" of the Gravatar service (path "/avatar/<hash>").
  std::string gravatarBase = "https://gravatar.com";
  // What a brand's home page address starts with; the domain and "/" follow.
  std::string homePageBase = "https://";
  Duration requestTimeLimit = std::chrono::seconds(8);  // per request
  Duration dnsTimeLimit = std::chrono::seconds(3);      // for the BIMI record
};

// The network half of a sender-picture lookup: raw picture data for a
// domain or a person, not yet normalised. Every request is a plain GET
// through Http::send on a fresh connection. Failures of any kind give
// nothing. Blocking; any thread.
namespace AvatarLookup {

inline constexpr std::size_t kPictureLimit = 800000;   // logos, icons, profile pictures
inline constexpr std::size_t kHomePageLimit = 4000000;
inline constexpr std::size_t kParsedPageBytes = 500000;
inline constexpr int kMinimumIconWidth = 96;
inline constexpr int kMinimumFaviconWidth = 64;
inline constexpr const char* kUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 "
    "Safari/605.1.15";

struct Fetched {
  std::string body;
  std::string contentType;  // as sent, empty when absent
};

// One GET: the body when the status is 200 and the body holds fewer than
// maxBytes bytes. Redirects are followed to https only. With httpsOnly an
// http URL is refused before anything is sent; other schemes always are.
std::optional<Fetched> fetch(const std::string& url, std::size_t maxBytes, bool httpsOnly,
                             const AvatarSources& sources);

// The href values of a page's icon links (rel containing "icon" but not
// "mask"), best first: the first number of "sizes", plus 1000 for an
// apple-touch-icon and 500 for an SVG; equal scores keep page order.
std::vector<std::string> linkIcons(std::string_view html);

// Whether text is a plain host name (ASCII letters, digits, "-" and "."),
// the only form a page address is ever built from.
bool isPlainHostName(std::string_view host);

// The logo from the domain's BIMI record, fetched over https only.
std::optional<std::string> bimiLogo(const std::string& domain, const AvatarSources& sources);
// The home page's best icon of at least 96 pixels (an SVG of any size),
// then "apple-touch-icon.png" beside the home page.
std::optional<std::string> siteIcon(const std::string& domain, const AvatarSources& sources);
// The favicon service's picture when it is at least 64 pixels wide.
std::optional<std::string> favicon(const std::string& domain, const AvatarSources& sources);
// BIMI, then site icons, then the favicon service; a domain that is not a
// plain host name tries no site and no favicon service.
std::optional<std::string> brandPicture(const std::string& domain, const AvatarSources& sources);

// The lower-case hexadecimal SHA-256 of the trimmed, lower-cased address.
std::string gravatarHash(std::string_view email);
std::optional<std::string> gravatar(std::string_view email, const AvatarSources& sources);

}  // namespace AvatarLookup
}  // namespace quillmere
