/*
 * Turns the recipients texts, the accounts and the draft into plain values for the composer, each
 * computed from the arguments alone with no state kept between calls. Recipients texts are read in
 * two ways: Address::parseList yields the addresses behind the names and the placeholder, while
 * splitRecipients cuts the raw characters and knows nothing of addresses. recipientProblem sets
 * the two against each other to find an entry that is no address. The From functions share one
 * convention: a sender is an account id plus an optional alias, and no alias means the account's
 * own address.
 */
#include "models/composer/ComposerFields.h"

#include <algorithm>

namespace quillmere::ComposerFields {

std::vector<std::string> splitRecipients(std::string_view text) {
  std::vector<std::string> entries;
  size_t start = 0;
  // Runs one step past the last character, so that the end of the text closes the final piece as a
  // separator would. The bounds test comes first in the condition below and keeps text[i] from
  // being read at that step.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ',' && text[i] != ';' && text[i] != '\n') continue;
    // With "a;;b" the second ";" is met at i = 2 when start is already 2, so the empty piece
    // between the two is not added.
    if (i > start) entries.emplace_back(text.substr(start, i - start));
    start = i + 1;
  }
  return entries;
}

std::vector<std::string> recipientNames(std::string_view to, std::string_view cc, std::string_view bcc) {
  std::vector<std::string> names;
  auto add = [&names](std::string name) {
    // The linear search keeps the names in the order they were first met, which a set would not.
    // The comparison is exact, so "Bob" and "bob" both stay.
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
  };
  for (std::string_view field : {to, cc, bcc})
    for (const Address& address : Address::parseList(field)) {
      add(address.name);
      add(address.email.substr(0, address.email.find('@')));
    }
  return names;
}

std::optional<std::string> recipientProblem(std::string_view to, std::string_view cc, std::string_view bcc) {
  std::vector<std::string> entries;
  std::string all;
  // The commas between the fields keep the last entry of one from running into the first of the
  // next: "x" in To and "y" in Cc would otherwise become the single entry "xy".
  all.append(to).append(",").append(cc).append(",").append(bcc);
  for (std::string& entry : splitRecipients(all)) {
    const size_t first = entry.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    const size_t last = entry.find_last_not_of(" \t");
    entries.push_back(entry.substr(first, last - first + 1));
  }
  const size_t found = Address::parseList(to).size() + Address::parseList(cc).size() + Address::parseList(bcc).size();
  // Must come before the comparison of counts: with three blank fields both counts are 0, and the
  // draft would pass as having no problem.
  if (found == 0) return "Add at least one recipient.";
  // Counting first spares parsing every entry of a long, sound list again.
  if (found == entries.size()) return std::nullopt;
  for (const std::string& entry : entries)
    if (Address::parseList(entry).empty()) return "\u201C" + entry + "\u201D isn't a complete email address.";
  // Reached when the counts differ although each entry holds an address when parsed by itself; no
  // problem is reported then.
  return std::nullopt;
}

bool hasFromChoices(const std::vector<Account>& accounts) {
  if (accounts.size() > 1) return true;
  return std::any_of(accounts.begin(), accounts.end(),
                     [](const Account& account) { return account.sendingAddresses().size() > 1; });
}

std::vector<FromItem> fromItems(const std::vector<Account>& accounts, const std::string& accountID,
                                const std::optional<std::string>& fromAddress) {
  std::vector<FromItem> items;
  for (const auto& account : accounts) {
    // Worked out for every account, but it counts only together with the id check below, which
    // keeps the same address under another account from being marked too. An alias the account
    // doesn't list leaves no item marked.
    const std::string& current = fromAddress ? *fromAddress : account.address;
    for (const auto& address : account.sendingAddresses())
      items.push_back({account.id, address, account.name + "  " + address, account.id == accountID && address == current});
  }
  return items;
}

FromChoice selectFrom(const Account& account, const std::string& address) {
  FromChoice choice{account.id, std::nullopt};
  if (address != account.address) choice.fromAddress = address;
  return choice;
}

FromLabel fromLabel(const std::optional<Account>& account, const std::optional<std::string>& fromAddress) {
  FromLabel label;
  // Without an account the defaults of FromLabel stay: no logo, and Provider::imap as a mere
  // filler.
  if (account) {
    label.showsLogo = true;
    label.provider = account->provider;
  }
  if (fromAddress)
    label.text = *fromAddress;
  else if (account)
    label.text = account->address;
  return label;
}

RecipientAvatars recipientAvatars(const std::vector<Address>& recipients) {
  RecipientAvatars avatars;
  // Bounds the iterator range below for short lists. Seven recipients give shown = 3 and the
  // overflow "+4"; two give 2 and no overflow.
  const size_t shown = std::min(recipients.size(), RecipientAvatars::kShown);
  avatars.shown.assign(recipients.begin(), recipients.begin() + static_cast<std::ptrdiff_t>(shown));
  if (recipients.size() > shown) avatars.overflow = "+" + std::to_string(recipients.size() - shown);
  avatars.accessibleName = "Sending to ";
  // Goes over every recipient and not just the shown ones, so the texts also name those hidden
  // behind the overflow.
  for (size_t i = 0; i < recipients.size(); ++i) {
    const Address& address = recipients[i];
    if (i > 0) {
      avatars.help += '\n';
      avatars.accessibleName += ", ";
    }
    avatars.help += address.name.empty() ? address.email : address.name + " <" + address.email + ">";
    avatars.accessibleName += address.displayName();
  }
  return avatars;
}

std::string bodyPlaceholder(std::string_view to) {
  auto recipients = Address::parseList(to);
  if (recipients.empty()) return "Write your message\u2026";
  const Address& first = recipients.front();
  std::string word = first.email;
  if (!first.name.empty()) {
    word = first.name;
    size_t start = first.name.find_first_not_of(' ');
    // A name made only of blanks has no first word and is used whole. In "Jane Doe" start is 0 and
    // end is 4, which gives "Jane"; a single word has no blank after it and is taken to its end.
    if (start != std::string::npos) {
      size_t end = first.name.find(' ', start);
      word = first.name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
  }
  return "Write to " + word + "\u2026";
}

std::string autosaveKey(const ComposerDraft& draft) {
  std::string key;
  // The 16 leaves room for the six bars and ten digits of the attachment count; it only spares
  // reallocations, and a longer key would still be right.
  key.reserve(draft.to.size() + draft.cc.size() + draft.bcc.size() + draft.subject.size() + draft.body.size() +
              draft.accountID.size() + 16);
  for (const std::string* part : {&draft.to, &draft.cc, &draft.bcc, &draft.subject, &draft.body}) {
    key += *part;
    key += '|';
  }
  key += std::to_string(draft.attachments.size());
  key += '|';
  key += draft.accountID;
  return key;
}

}  // namespace quillmere::ComposerFields
