/*
 * Turns a caught or stored exception into one sentence for display and tells a deliberate stop
 * from a failure. The exception_ptr functions rethrow the stored error to recover its type; the
 * reference overload then picks the text by dynamic_cast.
 */
#include "engine/UserMessage.h"

#include "engine/ConnectFailure.h"
#include "model/Error.h"

namespace quillmere {

std::string userMessage(const std::exception& error) {
  // Must precede the Error test below: TimeoutError derives from Error, and this fixed sentence
  // replaces whatever its what() says.
  if (dynamic_cast<const TimeoutError*>(&error)) return "The server took too long to answer.";
  if (auto failure = dynamic_cast<const ConnectFailure*>(&error)) {
    switch (failure->kind()) {
      case ConnectFailure::Kind::unreachable: return failure->text() + " could not be reached.";
      case ConnectFailure::Kind::rejected: return "The server rejected the password.";
      case ConnectFailure::Kind::sendingFailed:
      case ConnectFailure::Kind::other: return failure->text();
    }
  }
  if (auto described = dynamic_cast<const Error*>(&error)) {
    if (auto text = described->localizedDescription()) return *text;
  }
  return error.what();
}

std::string userMessage(const std::exception_ptr& error) {
  try {
    // Rethrowing a null pointer is undefined, so null skips to the general sentence, as does
    // anything not derived from std::exception.
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& caught) {
    return userMessage(caught);
  } catch (...) {
  }
  return "Something went wrong.";
}

bool isCancellation(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const CancelledError&) {
    return true;
  } catch (...) {
  }
  return false;
}

}  // namespace quillmere
