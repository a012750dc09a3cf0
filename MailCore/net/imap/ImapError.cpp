/*
 * Turns an ImapError kind into a fixed English phrase; the result is a string literal, so a caller
 * may keep the pointer and must not free it.
 */
#include "net/imap/ImapError.h"

namespace quillmere::imap {

const char* name(ImapError::Kind kind) {
  switch (kind) {
    case ImapError::Kind::connectionFailed: return "connection failed";
    case ImapError::Kind::certificateRejected: return "certificate rejected";
    case ImapError::Kind::interrupted: return "interrupted";
    case ImapError::Kind::protocol: return "protocol error";
    case ImapError::Kind::responseTooLarge: return "response too large";
    case ImapError::Kind::bye: return "server closed the connection";
    case ImapError::Kind::loginFailed: return "login failed";
    case ImapError::Kind::authenticationFailed: return "authentication failed";
    case ImapError::Kind::selectFailed: return "select failed";
    case ImapError::Kind::fetchFailed: return "fetch failed";
    case ImapError::Kind::commandFailed: return "command failed";
    case ImapError::Kind::unsupported: return "not supported by the server";
    case ImapError::Kind::notConnected: return "not connected";
  }
  // Reached only by a value that is none of the enumerators. As the switch has no default label, a
  // compiler can warn when a new kind lacks its phrase.
  return "error";
}

}  // namespace quillmere::imap
