#pragma once
#include <exception>
#include <string>

#include "model/Error.h"

namespace quillmere {

// Why a connection test or a server operation failed. `other` and
// `sendingFailed` carry a sentence for the user; userMessage() turns every
// case into one. what() is the case's textual form, for logs.
class ConnectFailure : public Error {
 public:
  enum class Kind { unreachable, rejected, sendingFailed, other };

  static ConnectFailure unreachable(std::string host) { return ConnectFailure(Kind::unreachable, std::move(host)); }
  static ConnectFailure rejected() { return ConnectFailure(Kind::rejected, {}); }
  static ConnectFailure sendingFailed(std::string detail) { return ConnectFailure(Kind::sendingFailed, std::move(detail)); }
  static ConnectFailure other(std::string detail) { return ConnectFailure(Kind::other, std::move(detail)); }
  // A failed sign-in on `host`: rejected only when the server refused the
  // credentials; a connection dropped, reset, timed out or garbled while
  // signing in is unreachable, as the user's password is not at fault.
  static ConnectFailure signInFailed(const std::exception_ptr& error, std::string host);

  Kind kind() const { return kind_; }
  // The host of `unreachable`, the detail of `sendingFailed` and `other`.
  const std::string& text() const { return text_; }

  // Same case and equal text.
  bool operator==(const ConnectFailure& other) const { return kind_ == other.kind_ && text_ == other.text_; }

 private:
  ConnectFailure(Kind kind, std::string text);
  Kind kind_;
  std::string text_;
};

}  // namespace quillmere
