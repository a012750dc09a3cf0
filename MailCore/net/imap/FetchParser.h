#pragma once

#include "net/imap/Response.h"
#include "net/imap/Syntax.h"

namespace quillmere::imap {

// The parenthesised attribute list of a FETCH response, into `fetch`. An
// attribute whose value cannot be read is left out and named in
// fetch.unreadable; a list whose shape is lost throws ImapError (protocol),
// with what was read before it already in `fetch`.
void parseFetchAttributes(Cursor& cursor, FetchData& fetch);

// ENVELOPE and BODYSTRUCTURE from their generic form. Throw ImapError
// (protocol) when the shape is wrong.
Envelope envelopeFromValue(const Value& value);
BodyStructure bodyStructureFromValue(const Value& value);

}  // namespace quillmere::imap
