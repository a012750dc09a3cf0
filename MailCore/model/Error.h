#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace quillmere {

// The base of every failure the mail core throws. what() is the default
// textual description; errors whose text reaches the user also give a
// localized description.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  virtual std::optional<std::string> localizedDescription() const { return std::nullopt; }
};

// A time limit passed before the other side answered: the one time-out of
// the mail core, whichever limit it was (a connection's read or write, an
// IMAP or SMTP step, an HTTP exchange, a server step of the engine). What
// was sent may or may not have arrived. what() names at most the host.
class TimeoutError : public Error {
 public:
  explicit TimeoutError(std::string what = "The server took too long to answer.") : Error(std::move(what)) {}
};

// The operation was cancelled on purpose (cancel(), a stop request, a
// session that stops): the one cancellation of the mail core. A connection
// it happened on cannot be used any more.
class CancelledError : public Error {
 public:
  explicit CancelledError(std::string what = "cancelled") : Error(std::move(what)) {}
};

}  // namespace quillmere
