/*
 * Judges senders by address and display name against fixed lists of words and domains. isAutomated
 * looks at the local part, rootDomain shortens the domain, and isBrand builds on both before
 * comparing the name with the domain's main word. Addresses are lower-cased before any lookup,
 * because the sets hold lower-case entries and compare exactly. Each set is a function-local
 * static, built on first use and constant afterwards.
 */
#include "base/Sender.h"

#include <algorithm>
#include <vector>

#include "base/Unicode.h"

namespace quillmere::Sender {
namespace {

// Entries must be lower case. The transparent std::less<> lets count take a string_view without
// building a string.
const std::set<std::string, std::less<>>& automatedWords() {
  static const std::set<std::string, std::less<>> words = {
      "noreply", "no-reply", "no_reply", "donotreply", "do-not-reply", "notification", "notifications",
      "notify", "alert", "alerts", "receipt", "receipts", "billing", "invoice", "invoices", "orders",
      "order", "shipping", "newsletter", "newsletters", "news", "digest", "updates", "update",
      "marketing", "promo", "offers", "hello", "info", "team", "support", "security", "account",
      "accounts", "members", "member", "mailer", "bounce", "community", "events", "welcome",
      "feedback", "service", "services"};
  return words;
}

// When the last two labels form one of these, rootDomain keeps a third label in front of them.
const std::set<std::string, std::less<>>& twoLevelSuffixes() {
  static const std::set<std::string, std::less<>> suffixes = {
      "co.uk", "org.uk", "ac.uk", "com.au", "co.jp", "co.in", "com.br", "co.nz", "com.mx", "co.za"};
  return suffixes;
}

std::vector<std::string> split(std::string_view text, std::string_view separators) {
  std::vector<std::string> pieces;
  std::string current;
  for (char c : text) {
    if (separators.find(c) != std::string_view::npos) {
      // Empty pieces are dropped, so "a..example.com" yields three labels and doubled separators
      // do no harm. The clear afterwards puts the moved-from string back into a known state.
      if (!current.empty()) pieces.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) pieces.push_back(std::move(current));
  return pieces;
}

// The result points into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view text, std::string_view characters) {
  while (!text.empty() && characters.find(text.front()) != std::string_view::npos) text.remove_prefix(1);
  while (!text.empty() && characters.find(text.back()) != std::string_view::npos) text.remove_suffix(1);
  return text;
}

}  // namespace

const std::set<std::string, std::less<>>& personalDomains() {
  static const std::set<std::string, std::less<>> domains = {
      // Google
      "gmail.com", "googlemail.com",
      // Apple
      "icloud.com", "me.com", "mac.com",
      // Microsoft
      "outlook.com", "hotmail.com", "live.com", "msn.com",
      // Yahoo
      "yahoo.com", "ymail.com",
      // AOL
      "aol.com",
      // Proton
      "proton.me", "protonmail.com", "pm.me",
      // Fastmail
      "fastmail.com", "fastmail.fm",
      // HEY
      "hey.com",
      // Zoho
      "zoho.com",
      // GMX
      "gmx.com", "gmx.de",
      // a German web-mail portal
      "web.de",
      // a free-mail service named after its own domain
      "mail.com",
      // Yandex
      "yandex.com"};
  return domains;
}

bool isAutomated(std::string_view email, std::string_view listUnsubscribe) {
  if (!listUnsubscribe.empty()) return true;
  std::string lower = Unicode::lowercased(email);
  // The split is at the first "@", whereas rootDomain splits at the last.
  auto at = lower.find('@');
  if (at == std::string::npos) return false;
  std::string_view local = std::string_view(lower).substr(0, at);
  std::string_view domain = std::string_view(lower).substr(at + 1);
  if (personalDomains().count(domain)) return false;
  const auto& words = automatedWords();
  // The whole local part is tried first because splitting "no-reply" gives "no" and "reply", and
  // neither is listed.
  if (words.count(local)) return true;
  for (const auto& word : split(local, ".-_+")) {
    if (words.count(word)) return true;
  }
  // Catches what splitting leaves joined: "noreply123" is a single piece and no listed word.
  return local.starts_with("noreply") || local.starts_with("no-reply");
}

std::optional<std::string> rootDomain(std::string_view address) {
  auto at = address.rfind('@');
  if (at == std::string_view::npos) return std::nullopt;
  std::string lower = Unicode::lowercased(address.substr(at + 1));
  auto labels = split(trimmed(lower, ">. "), ".");
  if (labels.size() < 2) return std::nullopt;
  std::string pair = labels[labels.size() - 2] + "." + labels.back();
  // The size test also guards the third label read below: "co.uk" alone is returned as it is.
  if (labels.size() == 2 || !twoLevelSuffixes().count(pair)) return pair;
  return labels[labels.size() - 3] + "." + pair;
}

bool isBrand(std::string_view name, std::string_view email) {
  // With no List-Unsubscribe value passed, only the address decides here.
  if (isAutomated(email, "")) return true;
  auto root = rootDomain(email);
  if (!root) return false;
  if (personalDomains().count(*root)) return false;
  // The first label of the root, reduced to letters: "mail.acme.com" has root "acme.com" and brand
  // word "acme".
  std::string brand = Unicode::lowercased(Unicode::lettersOnly(root->substr(0, root->find('.'))));
  std::string letters = Unicode::lowercased(Unicode::lettersOnly(name));
  // Every string starts with an empty one, so a name without letters would match any brand below.
  // Brand words of one or two characters would match too many names.
  if (Unicode::characterCount(brand) <= 2 || letters.empty()) return false;
  // Either may be the beginning of the other: "acmesupport" begins with "acme", and a name of just
  // "A" begins the brand word.
  return letters == brand || letters.starts_with(brand) || brand.starts_with(letters);
}

}  // namespace quillmere::Sender
