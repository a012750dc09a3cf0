/*
 * Finds raw picture data for a domain or a person over DNS and HTTP. brandPicture tries the BIMI
 * logo, then the home page's icons, then the favicon service, and stops at the first that gives a
 * picture; gravatar stands apart and asks by a hash of the address. Downloads go through fetch,
 * which turns a failed request into an empty optional, so that a caller can simply move on to its
 * next candidate.
 */
#include "models/avatar/AvatarLookup.h"

#include <openssl/sha.h>

#include <algorithm>

#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include "base/ASCII.h"
#include "base/Hex.h"
#include "base/PercentCoding.h"
#include "base/WholeNumber.h"
#include "models/avatar/AvatarImage.h"
#include "platform/DNS.h"
#include "platform/Http.h"

namespace quillmere::AvatarLookup {

namespace {

// The bytes of a plain host name: ASCII letters, digits, "-" and ".".
bool isHostNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

std::string_view trimmedSpacesAndTabs(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The value of the first `name="..."` (or single-quoted) attribute in a tag.
std::optional<QString> attribute(const QString& tag, const char* name) {
  // The value must be quoted and hold at least one character; an unquoted or empty one does not
  // match.
  const QRegularExpression pattern(QStringLiteral("\\b%1\\s*=\\s*[\"']([^\"']+)[\"']").arg(QLatin1String(name)),
                                   QRegularExpression::CaseInsensitiveOption);
  QRegularExpressionMatch match = pattern.match(tag);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1);
}

std::optional<std::string> decodableBody(std::optional<Fetched> fetched) {
  // Decoding serves only as a check here: the caller gets the body as it was downloaded.
  if (!fetched || !AvatarImage::decode(fetched->body)) return std::nullopt;
  return std::move(fetched->body);
}

// An absolute http or https address, as a string; absent for anything
// QUrl cannot read as a URL.
std::optional<std::string> validURL(const QUrl& url) {
  // A relative reference such as "a.png" has neither scheme nor host and gives nothing, so it must
  // be resolved against a page first.
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
  return url.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace

std::optional<Fetched> fetch(const std::string& url, std::size_t maxBytes, bool httpsOnly,
                             const AvatarSources& sources) {
  // maxBytes must be at least 1: the subtraction below is unsigned, and 0 would wrap round to the
  // largest size.
  Http::Request request;
  request.url = url;
  request.headers = {{"User-Agent", kUserAgent}};
  request.timeLimit = sources.requestTimeLimit;
  request.maxResponseBytes = maxBytes - 1;  // a body of exactly maxBytes is refused
  request.followRedirects = true;
  request.httpsOnly = httpsOnly;
  try {
    Http::Response response = Http::send(request);
    // Other success codes such as 204 count as failures too, since they bring no picture or page
    // to use.
    if (response.status != 200) return std::nullopt;
    return Fetched{std::move(response.body), response.header("Content-Type").value_or("")};
  } catch (const Error&) {  // HttpError, TimeoutError, CancelledError
    return std::nullopt;
  }
}

std::vector<std::string> linkIcons(std::string_view html) {
  static const QRegularExpression linkTag(QStringLiteral("<link\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
  struct Candidate {
    std::string href;
    std::int64_t score;
  };
  std::vector<Candidate> candidates;
  const QString page = QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size()));
  for (auto it = linkTag.globalMatch(page); it.hasNext();) {
    const QString tag = it.next().captured(0);
    std::optional<QString> rel = attribute(tag, "rel");
    std::optional<QString> href = attribute(tag, "href");
    if (!rel || !href) continue;
    const QString relation = rel->toLower();
    if (!relation.contains(QLatin1String("icon")) || relation.contains(QLatin1String("mask"))) continue;

    std::int64_t score = 0;
    // Only the number before the first "x" counts: "180x180" gives 180 and "16x16 32x32" gives 16.
    // "any" is not a number and leaves the score at 0.
    if (std::optional<QString> sizes = attribute(tag, "sizes")) {
      const QStringList pieces = sizes->toLower().split(QLatin1Char('x'), Qt::SkipEmptyParts);
      if (!pieces.isEmpty()) score = wholeNumber(pieces.front().toStdString()).value_or(0);
    }
    // An apple-touch-icon of 180 scores 1180 and an SVG without sizes 500, so a plain icon of 512
    // still comes before that SVG.
    if (relation.contains(QLatin1String("apple-touch-icon"))) score += 1000;
    if (href->toLower().contains(QLatin1String(".svg"))) score += 500;
    candidates.push_back({href->toStdString(), score});
  }
  // The sort has to be stable, because page order is the tie-break between equal scores.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
  std::vector<std::string> hrefs;
  hrefs.reserve(candidates.size());
  for (auto& candidate : candidates) hrefs.push_back(std::move(candidate.href));
  return hrefs;
}

bool isPlainHostName(std::string_view host) {
  // all_of is true for an empty range, so the empty name needs its own test.
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) { return isHostNameByte(c); });
}

std::optional<std::string> bimiLogo(const std::string& domain, const AvatarSources& sources) {
  for (const std::string& record : DNS::txt("default._bimi." + domain, sources.dnsTimeLimit)) {
    // Lower-casing is for the comparison only. The location is cut from the record as it came,
    // because the path of a URL can depend on case.
    if (asciiLowercased(record).find("v=bimi1") == std::string::npos) continue;
    std::optional<std::string> location;
    std::string_view rest = record;
    while (!location) {
      const std::size_t end = rest.find(';');
      const std::string_view piece = trimmedSpacesAndTabs(rest.substr(0, end));
      if (piece.size() >= 2 && asciiLowercased(piece.substr(0, 2)) == "l=") location = std::string(piece.substr(2));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    if (!location) continue;
    std::optional<std::string> url = validURL(QUrl(QString::fromStdString(*location), QUrl::StrictMode));
    if (!url) continue;
    // The logo's address comes from a stranger's DNS record: https only.
    if (auto logo = decodableBody(fetch(*url, kPictureLimit, /*httpsOnly=*/true, sources))) return logo;
  }
  return std::nullopt;
}

std::optional<std::string> siteIcon(const std::string& domain, const AvatarSources& sources) {
  if (!isPlainHostName(domain)) return std::nullopt;
  // The closing "/" matters to resolved(): "touch.png" then lands beneath the domain instead of
  // replacing the last part of the path.
  const QUrl home(QString::fromStdString(sources.homePageBase + domain + "/"), QUrl::StrictMode);
  if (!validURL(home)) return std::nullopt;

  std::vector<QUrl> candidates;
  if (auto page = fetch(home.toString(QUrl::FullyEncoded).toStdString(), kHomePageLimit, false, sources)) {
    // The page may be larger than the part that is searched for links. The minimum keeps resize
    // from padding a short page with zero bytes.
    page->body.resize(std::min(page->body.size(), kParsedPageBytes));
    // fromUtf8 repairs broken sequences, including one cut at the end.
    for (std::string href : linkIcons(page->body)) {
      // The href is still HTML text, so "?a=1&amp;b=2" has to become "?a=1&b=2" before it is a
      // URL. Each replacement shortens the string, so the loop ends.
      for (std::size_t at; (at = href.find("&amp;")) != std::string::npos;) href.replace(at, 5, "&");
      const QUrl resolved = home.resolved(QUrl(QString::fromStdString(href)));
      if (validURL(resolved)) candidates.push_back(resolved);
    }
  }
  // Added last and outside the block above, so it is tried even when the home page could not be
  // fetched.
  candidates.push_back(home.resolved(QUrl(QStringLiteral("apple-touch-icon.png"))));

  for (const QUrl& candidate : candidates) {
    const std::optional<std::string> url = validURL(candidate);
    if (!url) continue;
    std::optional<Fetched> icon = fetch(*url, kPictureLimit, /*httpsOnly=*/false, sources);
    if (!icon) continue;
    const std::string type = asciiLowercased(icon->contentType);
    const std::string extension = QFileInfo(candidate.path()).suffix().toLower().toStdString();
    // Either sign is enough: an "image/" type at the start of the header, or a png or svg
    // extension. A ".svg" sent as "text/plain" passes, an ".ico" sent as "text/html" does not.
    if (type.rfind("image/", 0) != 0 && extension != "png" && extension != "svg") continue;
    std::optional<AvatarImage::Decoded> decoded = AvatarImage::decode(icon->body);
    if (!decoded) continue;
    const bool svg = type.find("svg") != std::string::npos || extension == "svg" || decoded->isSVG;
    // An SVG scales to any size, so the minimum width applies to the other formats only.
    if (svg || decoded->pixelsWide >= kMinimumIconWidth) return std::move(icon->body);
  }
  return std::nullopt;
}

std::optional<std::string> favicon(const std::string& domain, const AvatarSources& sources) {
  // brandPicture passes plain host names only, but a direct caller may not, and an "&" left as it
  // is would start another query parameter.
  const std::string query = percentEncoded(domain, isHostNameByte);
  std::optional<Fetched> icon =
      fetch(sources.faviconBase + "/s2/favicons?domain=" + query + "&sz=128", kPictureLimit, true, sources);
  if (!icon) return std::nullopt;
  std::optional<AvatarImage::Decoded> decoded = AvatarImage::decode(icon->body);
  // The query asks for 128, but the width that counts is that of the picture received.
  if (!decoded || decoded->pixelsWide < kMinimumFaviconWidth) return std::nullopt;
  return std::move(icon->body);
}

std::optional<std::string> brandPicture(const std::string& domain, const AvatarSources& sources) {
  // Comes before the host name check because the domain goes into a DNS query here, not into a
  // page address.
  if (auto logo = bimiLogo(domain, sources)) return logo;
  // A home page address cannot be built from anything but a host name, and
  // then the favicon service is not asked either.
  if (!isPlainHostName(domain)) return std::nullopt;
  if (auto icon = siteIcon(domain, sources)) return icon;
  return favicon(domain, sources);
}

std::string gravatarHash(std::string_view email) {
  // The trimmed view points into the temporary lower-cased string, which lives only to the end of
  // this statement, so the copy has to be made here.
  const std::string address(trimmedSpacesAndTabs(asciiLowercased(email)));
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(address.data()), address.size(), digest);
  return lowerHexString(digest, sizeof digest);
}

std::optional<std::string> gravatar(std::string_view email, const AvatarSources& sources) {
  // "d=404" asks for a 404 instead of a default picture, and fetch turns that into nothing. The
  // body is not decoded here, so the caller has to check that it is a picture.
  std::optional<Fetched> picture =
      fetch(sources.gravatarBase + "/avatar/" + gravatarHash(email) + "?d=404&s=160", kPictureLimit, true, sources);
  if (!picture) return std::nullopt;
  return std::move(picture->body);
}

}  // namespace quillmere::AvatarLookup
