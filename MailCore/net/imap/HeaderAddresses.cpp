/*
 * Parses the text of an address header with GMime and copies the result into plain entries, groups
 * with their members.
 */
#include "net/imap/HeaderAddresses.h"

#include <gmime/gmime.h>

#include <string>

#include "base/Unicode.h"
#include "net/GMimeLibrary.h"

namespace quillmere::imap {
namespace {

// A null pointer, as for an address without a name, becomes an empty string.
std::string text(const char* value) { return value ? Unicode::repaired(value) : std::string(); }

MailboxAddress mailboxOf(InternetAddress* address) {
  return {text(internet_address_get_name(address)),
          text(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)))};
}

// Needs text on both sides of the last '@': "a@b" passes, while "a", "a@" and "@b" do not.
bool hasDomain(const MailboxAddress& mailbox) {
  auto at = mailbox.email.rfind('@');
  return at != std::string::npos && at > 0 && at + 1 < mailbox.email.size();
}

}  // namespace

AddressList parseAddressHeader(std::string_view value) {
  initialiseGMime();
  AddressList entries;
  // The parser wants a terminated string, which a string_view need not be.
  std::string input(value);
  InternetAddressList* list = internet_address_list_parse(nullptr, input.c_str());
  if (!list) return entries;
  for (int i = 0; i < internet_address_list_length(list); ++i) {
    InternetAddress* address = internet_address_list_get_address(list, i);
    AddressEntry entry;
    if (INTERNET_ADDRESS_IS_GROUP(address)) {
      entry.kind = AddressEntry::Kind::group;
      entry.groupName = text(internet_address_get_name(address));
      InternetAddressList* members = internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address));
      for (int m = 0; members && m < internet_address_list_length(members); ++m) {
        InternetAddress* member = internet_address_list_get_address(members, m);
        if (!INTERNET_ADDRESS_IS_MAILBOX(member)) continue;
        auto mailbox = mailboxOf(member);
        // A group member without a domain is dropped, unlike a single address, which is kept as
        // unparsable.
        if (hasDomain(mailbox)) entry.members.push_back(std::move(mailbox));
      }
    } else if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
      entry.address = mailboxOf(address);
      if (!hasDomain(entry.address)) entry.kind = AddressEntry::Kind::unparsable;
    } else {
      continue;
    }
    entries.push_back(std::move(entry));
  }
  // The list owns the addresses lent out above, so it is released only after their text has been
  // copied.
  g_object_unref(list);
  return entries;
}

}  // namespace quillmere::imap
