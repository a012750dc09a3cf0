#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/Date.h"

namespace quillmere::DNS {

// Lookups the platform's sockets and HTTP layer do not offer. None of them
// fails: any problem (no such name, no answer, a malformed reply) gives an
// empty list or false. Each call blocks its thread until the answer set is
// complete or the time limit has passed, never longer; any thread, any
// number at once.

// One text per TXT record of the name (class IN), its character-strings
// joined, in arrival order. The name is asked as given, with no search domain.
std::vector<std::string> txt(std::string_view name, Duration timeout);

// The mail exchangers of a domain: host names in lower case without a final
// dot, by preference (lowest first, arrival order among equals), duplicates
// kept.
std::vector<std::string> mx(std::string_view domain, Duration timeout);

// Whether the system resolver (hosts file, DNS, ...) finds an address for the
// host. The lookup runs on a worker of its own; a resolver that hangs past the
// time limit gives false and is left to finish in the background.
bool resolves(std::string_view host, Duration timeout = std::chrono::seconds(10));

// The DNS servers txt and mx ask, as "address" or "address:port" ("[::1]:53"
// for IPv6); an empty list returns to the system's configuration. Applies to
// lookups started afterwards.
void setServers(const std::vector<std::string>& servers);

}  // namespace quillmere::DNS
