#pragma once
// Marks the measured spans of a benchmark for callgrind: run under
// `valgrind --tool=callgrind --collect-atstart=no`, only the instructions
// inside the spans are counted, so a cut shows apart from the setup around
// it. Callgrind keeps the switch per thread: the marking thread's work is
// counted, not its workers'. Outside valgrind each mark is a few instructions.

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define QUILLMERE_CALLGRIND_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define QUILLMERE_CALLGRIND_TOGGLE() ((void)0)
#endif

namespace quillmere::bench {

// Collection on at start(), off at stop(); a second start or stop is ignored.
class CallgrindSpan {
 public:
  void start() {
    if (on_) return;
    on_ = true;
    QUILLMERE_CALLGRIND_TOGGLE();
  }
  void stop() {
    if (!on_) return;
    on_ = false;
    QUILLMERE_CALLGRIND_TOGGLE();
  }
  ~CallgrindSpan() { stop(); }

 private:
  bool on_ = false;
};

}  // namespace quillmere::bench
