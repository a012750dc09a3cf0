/*
 * Decides whether a sender's display name and address contradict each other, and words the finding
 * as one sentence. The address is first reduced to its root domain, and without one no check runs.
 * The checks then run in a fixed order and the first finding is returned: another address shown in
 * the name, a sending domain a few edits away from a brand's, and a brand named while the mail
 * comes from elsewhere. The last two walk the same brand table, which is built once and then only
 * read. Matching works on the lower-cased name, so the helpers expect lower-case text.
 */
#include "text/ScamCheck.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <vector>

#include "base/ASCII.h"
#include "base/Sender.h"
#include "base/Unicode.h"

namespace quillmere::ScamCheck {
namespace {

// Without a dot, find gives npos and the whole text is the label. The result points into the
// argument, which must outlive it.
std::string_view firstLabel(std::string_view domain) { return domain.substr(0, domain.find('.')); }

// Gives each character its own string, so that the edit distance counts a wrong character as one
// edit even when it takes several bytes.
std::vector<std::string> characters(std::string_view text) {
  std::vector<std::string> result;
  Unicode::forEachCharacter(text, [&](std::string_view character, size_t) {
    result.emplace_back(character);
    return true;
  });
  return result;
}

struct BrandDomain {
  std::string domain;
  std::string label;                         // the text before the first "."
  std::vector<std::string> labelCharacters;  // kept for the edit distance
};

struct Brand {
  std::string word;  // lower case; may hold spaces
  std::vector<BrandDomain> domains;
};

// Rows and the domains in them are tried in this order, which decides what a warning names:
// amaz0n.de is said to look like amazon.com, the first domain of its row with that label.
const std::vector<Brand>& brands() {
  static const std::vector<Brand> table = [] {
    const std::vector<std::pair<std::string, std::vector<std::string>>> rows = {
        {"paypal", {"paypal.com", "paypal.co.uk", "paypal-communication.com"}},
        {"apple", {"apple.com", "icloud.com", "me.com", "insideapple.apple.com"}},
        {"icloud", {"apple.com", "icloud.com"}},
        {"google", {"google.com", "youtube.com", "gmail.com", "googlemail.com"}},
        {"gmail", {"google.com", "gmail.com"}},
        {"microsoft", {"microsoft.com", "outlook.com", "office.com", "live.com", "microsoftonline.com", "office365.com"}},
        {"outlook", {"microsoft.com", "outlook.com", "office.com", "live.com"}},
        {"amazon", {"amazon.com", "amazon.co.uk", "amazon.de", "amazon.in", "amazon.ca", "amazonses.com", "aws.amazon.com"}},
        {"netflix", {"netflix.com"}},
        {"facebook", {"facebook.com", "facebookmail.com", "meta.com"}},
        {"instagram", {"instagram.com", "facebookmail.com", "mail.instagram.com"}},
        {"whatsapp", {"whatsapp.com"}},
        {"linkedin", {"linkedin.com"}},
        {"dropbox", {"dropbox.com", "dropboxmail.com"}},
        {"docusign", {"docusign.com", "docusign.net"}},
        {"stripe", {"stripe.com"}},
        {"coinbase", {"coinbase.com"}},
        {"binance", {"binance.com"}},
        {"fedex", {"fedex.com"}},
        {"dhl", {"dhl.com", "dhl.de"}},
        {"ups", {"ups.com"}},
        {"usps", {"usps.com"}},
        {"chase", {"chase.com"}},
        {"wells fargo", {"wellsfargo.com"}},
        {"bank of america", {"bankofamerica.com", "bofa.com"}},
        {"irs", {"irs.gov"}},
    };
    std::vector<Brand> built;
    for (const auto& [word, domains] : rows) {
      Brand brand{word, {}};
      for (const auto& domain : domains) {
        std::string label(firstLabel(domain));
        brand.domains.push_back({domain, label, characters(label)});
      }
      built.push_back(std::move(brand));
    }
    return built;
  }();
  return table;
}

// offset must lie inside the text, because U8_NEXT reads the byte there without a check.
// Ill-formed UTF-8 gives a negative value.
UChar32 codePointAt(std::string_view text, size_t offset) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  int32_t i = static_cast<int32_t>(offset);
  UChar32 c;
  U8_NEXT(bytes, i, static_cast<int32_t>(text.size()), c);
  return c;
}

// The base of the character that ends just before offset: combining marks and
// joiners belong to the character they follow.
UChar32 characterBefore(std::string_view text, size_t offset) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  int32_t i = static_cast<int32_t>(offset);
  while (i > 0) {
    UChar32 c;
    U8_PREV(bytes, 0, i, c);
    auto category = u_charType(c);
    bool extends = category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK || category == U_COMBINING_SPACING_MARK ||
                   c == 0x200D;
    if (!extends) return c;
  }
  // Nothing but marks and joiners came before, or nothing at all; isLetter counts this negative
  // value as no letter.
  return U_SENTINEL;
}

bool isLetter(UChar32 c) { return c >= 0 && u_isalpha(c); }

// The brand is named when its first occurrence in the lower-cased name stands
// apart from letters on both sides.
bool isNamed(std::string_view lowerName, const std::string& word) {
  auto at = lowerName.find(word);
  if (at == std::string_view::npos) return false;
  if (at > 0 && isLetter(characterBefore(lowerName, at))) return false;
  size_t end = at + word.size();
  // In "upsilon" the "i" after "ups" is a letter, so the brand is not named; in "paypal2" the
  // digit does not join the word.
  return end >= lowerName.size() || !isLetter(codePointAt(lowerName, end));
}

// Counts letter-like and other numbers too, such as Roman numeral characters and superscripts, and
// steps over ill-formed bytes.
bool containsNumber(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  int32_t length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) continue;
    auto category = u_charType(c);
    if (category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER) return true;
  }
  return false;
}

// Levenshtein distance that keeps two rows of the table: previous[j] is the distance from the
// first i - 1 characters of left to the first j of right. "rnicrosoft" is 2 away from "microsoft":
// one substitution and one deletion.
size_t editDistance(const std::vector<std::string>& left, const std::vector<std::string>& right) {
  std::vector<size_t> previous(right.size() + 1);
  std::vector<size_t> current(right.size() + 1);
  for (size_t j = 0; j <= right.size(); ++j) previous[j] = j;
  for (size_t i = 1; i <= left.size(); ++i) {
    current[0] = i;
    for (size_t j = 1; j <= right.size(); ++j) {
      size_t substitution = previous[j - 1] + (left[i - 1] == right[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
    }
    std::swap(previous, current);
  }
  // The swap leaves the finished row in previous; with an empty left it is still the starting row,
  // which gives right.size().
  return previous[right.size()];
}

bool inLocalPart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
}
bool inDomain(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-'; }
bool isLowerASCII(char c) { return c >= 'a' && c <= 'z'; }

size_t lowerRunLength(std::string_view text, size_t from) {
  size_t end = from;
  while (end < text.size() && isLowerASCII(text[end])) ++end;
  return end - from;
}

}  // namespace

// The first match of [a-z0-9._%+-]+@[a-z0-9.-]+\.[a-z]{2,} in the text, found
// in one pass: a backtracking engine needs quadratic time on a long name
// made of address characters, and display names come from outside.
std::optional<std::string_view> firstAddress(std::string_view text) {
  // Neither character class holds an "@", so the scans around one stop at its neighbours and no
  // stretch of text is read again for every later "@".
  for (size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
    size_t start = at;
    while (start > 0 && inLocalPart(text[start - 1])) --start;
    if (start == at) continue;
    size_t domainEnd = at + 1;
    while (domainEnd < text.size() && inDomain(text[domainEnd])) ++domainEnd;
    // The greedy domain part gives back characters until a "." followed by
    // two or more letters remains; the letters then run as far as they go.
    for (size_t dot = domainEnd; dot-- > at + 2;) {
      if (text[dot] != '.') continue;
      size_t letters = lowerRunLength(text, dot + 1);
      if (letters >= 2) return text.substr(start, dot + 1 + letters - start);
    }
  }
  return std::nullopt;
}

std::optional<std::string> warning(std::string_view rawName, std::string_view rawEmail) {
  std::string email = Unicode::repaired(rawEmail);
  auto root = Sender::rootDomain(email);
  if (!root) return std::nullopt;
  std::string lowerName = Unicode::lowercased(Unicode::repaired(rawName));

  if (auto shown = firstAddress(lowerName)) {
    auto shownRoot = Sender::rootDomain(*shown);
    if (*shown != Unicode::lowercased(email) && shownRoot && *shownRoot != *root) {
      return "The name shows " + std::string(*shown) + ", but this was sent from " + email + ".";
    }
  }

  auto label = firstLabel(*root);
  auto labelCharacters = characters(label);
  bool labelHasNumber = containsNumber(label);
  for (const auto& brand : brands()) {
    // A number in the label makes the look-alike suspicious by itself: paypa1.com is reported
    // under an empty name, paypai.com only when the name says PayPal.
    if (!labelHasNumber && !isNamed(lowerName, brand.word)) continue;
    for (const auto& [domain, brandLabel, brandCharacters] : brand.domains) {
      // A brand's label under another ending, such as paypal.de, is left to the claim check below.
      // Labels under five characters are skipped, since one edit turns them into many unrelated
      // words.
      if (domain == *root || brandCharacters.size() < 5 || brandLabel == label) continue;
      // The limit is exclusive: five to seven characters allow one edit, longer labels two. conbse
      // lacks two letters of coinbase, which has eight, and is still caught.
      size_t limit = brandCharacters.size() < 8 ? 2 : 3;
      // The distance is at least the difference in length.
      size_t lengthDifference = labelCharacters.size() > brandCharacters.size() ? labelCharacters.size() - brandCharacters.size()
                                                                                : brandCharacters.size() - labelCharacters.size();
      if (lengthDifference < limit && editDistance(labelCharacters, brandCharacters) < limit) {
        return "This comes from " + *root + ", which looks like " + domain + " but isn't.";
      }
    }
  }

  // A separate pass, so that a look-alike of any brand is reported before a mere claim.
  for (const auto& brand : brands()) {
    if (!isNamed(lowerName, brand.word)) continue;
    for (const auto& brandDomain : brand.domains) {
      // One genuine domain settles the whole check, even if the name holds further brands. The
      // added dot keeps a domain that merely ends in the same letters from passing.
      if (*root == brandDomain.domain || root->ends_with("." + brandDomain.domain)) return std::nullopt;
    }
    std::string title = brand.word;
    for (size_t i = 0; i < title.size(); ++i) {
      if (i == 0 || title[i - 1] == ' ') title[i] = asciiUpper(title[i]);
    }
    // Tested before the length of the name, so a personal address is reported however much other
    // text surrounds the brand.
    if (Sender::personalDomains().count(*root)) {
      return "This says it's from " + title + ", but it was sent from a personal " + *root + " address.";
    }
    std::string rest = lowerName;
    // The search resumes at the same offset because erasing moves the following text there.
    for (size_t at = rest.find(brand.word); at != std::string::npos; at = rest.find(brand.word, at)) rest.erase(at, brand.word.size());
    // Few other letters mean the name is mainly the brand. "PayPal Service" leaves 7 and is
    // reported; "Invoice reminder from your PayPal account" leaves 30, and the loop goes on to the
    // next brand.
    if (Unicode::characterCount(Unicode::lettersOnly(rest)) < 13) {
      return "This says it's from " + title + ", but it was sent from " + *root + ".";
    }
  }
  return std::nullopt;
}

}  // namespace quillmere::ScamCheck
