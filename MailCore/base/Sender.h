#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quillmere::Sender {

// Rules about who sent a message. Pure; any thread.

// True for mail from machines and mailing lists: any non-empty List-Unsubscribe
// value, or an automated local part at a domain that is not a personal one.
bool isAutomated(std::string_view email, std::string_view listUnsubscribe);

// The registrable domain of an address, lower case; absent without "@" or
// with fewer than two domain labels.
std::optional<std::string> rootDomain(std::string_view address);

// The consumer mail domains, where anyone can have an address.
const std::set<std::string, std::less<>>& personalDomains();

// True when the sender is a company or service rather than a person.
bool isBrand(std::string_view name, std::string_view email);

}  // namespace quillmere::Sender
