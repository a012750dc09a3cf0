#pragma once

#include <functional>
#include <optional>
#include <utility>

#include <QObject>
#include <QTimer>

namespace quillmere {

// A value read at most once per turn of the event loop: the first read in a
// turn computes it, and it is forgotten when control returns to the loop, so
// a change (the user's time zone) shows from the next turn on. For values
// that cost a system look-up and are asked for many times in one turn (a new
// list asks the calendar once per row). Main thread only; `context` owns the
// forgetting and must outlive this object's reads.
template <class T>
class PerTurn {
 public:
  PerTurn(QObject* context, std::function<T()> read) : context_(context), read_(std::move(read)) {}

  const T& get() {
    if (!value_) {
      value_.emplace(read_());
      QTimer::singleShot(0, context_, [this] { value_.reset(); });
    }
    return *value_;
  }

 private:
  QObject* context_;
  std::function<T()> read_;
  std::optional<T> value_;
};

}  // namespace quillmere
