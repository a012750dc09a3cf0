#pragma once

#include "desktop/SystemColorScheme.h"

namespace quillmere::testing {

// A desktop colour scheme that the test sets.
class FakeColorScheme : public SystemColorScheme {
 public:
  bool prefersDark() const override { return dark_; }
  void setPrefersDark(bool dark) {
    if (dark == dark_) return;
    dark_ = dark;
    Q_EMIT changed();
  }

 private:
  bool dark_ = false;
};

}  // namespace quillmere::testing
