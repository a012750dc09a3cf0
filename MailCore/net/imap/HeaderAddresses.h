#pragma once

#include <string_view>

#include "net/imap/Envelope.h"

namespace quillmere::imap {

// Reads an address header's raw value (From, To, Cc, ...) as the server
// reads it for an ENVELOPE: single addresses and named groups in order, names
// decoded from MIME words to UTF-8, an entry without a domain kept as
// unparsable. For when the envelope lacks what the header holds. Never
// fails; pure; any thread.
AddressList parseAddressHeader(std::string_view value);

}  // namespace quillmere::imap
