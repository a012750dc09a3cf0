#pragma once
#include <optional>

#include "net/imap/ImapClient.h"
#include "net/imap/MessageSummary.h"
#include "store/IncomingHeader.h"

namespace quillmere {

// The fetch items of the header sync: envelope, internal date, flags, size,
// body structure and the full header.
const imap::FetchItems& headerFetchItems();

// The header the store takes for one fetched summary: addresses, date,
// flags, attachments, the text and HTML parts to fetch later (HTML first)
// and List-Unsubscribe marked "#one-click" when the post header asks for
// it. No header for a summary without a UID. Never fails; `now` dates a
// message with neither a Date header nor an internal date.
std::optional<IncomingHeader> makeIncomingHeader(const imap::MessageSummary& summary, Date now);

}  // namespace quillmere
