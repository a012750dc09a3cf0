#pragma once

#include <gtest/gtest.h>

#include <optional>

namespace quillmere::testing {

// The exception of type E that body throws, or none (recorded as a test
// failure) when it returns normally. Other exception types pass through.
template <typename E, typename Body>
std::optional<E> thrown(Body&& body) {
  try {
    body();
  } catch (const E& error) {
    return error;
  }
  ADD_FAILURE() << "nothing was thrown";
  return std::nullopt;
}

}  // namespace quillmere::testing
