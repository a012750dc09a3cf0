#pragma once

#include <utility>

namespace quillmere {

// Stores `value` in `field` only when it differs; true when it did. The
// models' change signals fire on that result, so that assigning an equal
// value disturbs no view.
template <class T>
bool assign(T& field, T value) {
  if (field == value) return false;
  field = std::move(value);
  return true;
}

}  // namespace quillmere
