/*
 * Sorts a failed sign-in into one of the failure cases and builds each case's log text, which the
 * constructor hands to the Error base before the text itself is moved into the object.
 */
#include "engine/ConnectFailure.h"

#include "net/imap/ImapError.h"

namespace quillmere {
namespace {

std::string describe(ConnectFailure::Kind kind, const std::string& text) {
  switch (kind) {
    case ConnectFailure::Kind::unreachable: return "unreachable(host: \"" + text + "\")";
    case ConnectFailure::Kind::rejected: return "rejected";
    case ConnectFailure::Kind::sendingFailed: return "sendingFailed(detail: \"" + text + "\")";
    case ConnectFailure::Kind::other: return "other(detail: \"" + text + "\")";
  }
  return "other";
}

}  // namespace

ConnectFailure ConnectFailure::signInFailed(const std::exception_ptr& error, std::string host) {
  try {
    std::rethrow_exception(error);
  } catch (const ConnectFailure& failure) {
    // Already sorted by the code that threw it, so it keeps its own case and text, and `host` goes
    // unused.
    return failure;
  } catch (const imap::ImapError& imapError) {
    using Kind = imap::ImapError::Kind;
    if (imapError.kind() == Kind::loginFailed || imapError.kind() == Kind::authenticationFailed) return rejected();
  } catch (...) {
  }
  return unreachable(std::move(host));
}

ConnectFailure::ConnectFailure(Kind kind, std::string text)
    : Error(describe(kind, text)), kind_(kind), text_(std::move(text)) {}

}  // namespace quillmere
