#pragma once

#include <functional>

namespace quillmere {

// What runs once the application object exists, before the first window:
// each step a function, so tests can watch the order.
struct LaunchSteps {
  std::function<void()> startUpdater;        // the update hook exists from launch on
  std::function<void()> applyAppearance;     // the stored light, dark or desktop appearance
  std::function<void()> setUpNotifications;  // the desktop's notification service
  std::function<void()> prewarmWebView;      // the message view's engine, warmed
};

// The application's launch steps. The desktop has no notification
// permission to ask for, so launch ends with the web view's warm-up.
class AppDelegate {
 public:
  explicit AppDelegate(LaunchSteps steps) : steps_(std::move(steps)) {}

  // Runs the steps in order, each once; a missing step is skipped.
  void didFinishLaunching();

  // The steps of the real application.
  static LaunchSteps standardSteps();

 private:
  LaunchSteps steps_;
  bool launched_ = false;
};

}  // namespace quillmere
