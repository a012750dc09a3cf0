#pragma once
#include <exception>
#include <string>

namespace quillmere {

// The one sentence for the user for any engine error, tested in this order:
// a time-out, a ConnectFailure, an Error with a localized description, and
// otherwise the error's own text. Never fails; any thread.
std::string userMessage(const std::exception& error);
std::string userMessage(const std::exception_ptr& error);

// True for a CancelledError: a stop someone asked for, which is reported to
// no one. Any thread.
bool isCancellation(const std::exception_ptr& error);

}  // namespace quillmere
