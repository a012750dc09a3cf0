#include "desktop/LoadingHold.h"

namespace quillmere {

void LoadingHold::hold(Clock::duration longest) {
  std::lock_guard guard(lock_);
  held_ = true;
  ends_ = Clock::now() + longest;
}

void LoadingHold::release() {
  {
    std::lock_guard guard(lock_);
    held_ = false;
  }
  released_.notify_all();
}

void LoadingHold::wait() {
  std::unique_lock guard(lock_);
  if (!released_.wait_until(guard, ends_, [this] { return !held_; })) held_ = false;
}

bool LoadingHold::isHeld() {
  std::lock_guard guard(lock_);
  return held_ && Clock::now() < ends_;
}

}  // namespace quillmere
