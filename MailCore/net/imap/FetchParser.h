#pragma once

#include "net/imap/Response.h"
#include "net/imap/Syntax.h"

namespace quillmere::imap {

// The parenthesised attribute list of a FETCH response, into `fetch`.
void parseFetchAttributes(Cursor& cursor, FetchData& fetch);

// ENVELOPE and BODYSTRUCTURE from their generic form. Throw ImapError
// (protocol) when the shape is wrong.
Envelope envelopeFromValue(const Value& value);
BodyStructure bodyStructureFromValue(const Value& value);

}  // namespace quillmere::imap
