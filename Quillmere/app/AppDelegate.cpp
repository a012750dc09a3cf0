/*
 * Runs the launch steps once, in a fixed order, and supplies the application's own set, in which
 * setUpNotifications stays empty and is skipped.
 */
#include "app/AppDelegate.h"

#include "models/app/Appearance.h"
#include "models/app/Preferences.h"
#include "models/app/Updater.h"
#include "views/reader/MessageWebHost.h"

namespace quillmere {

void AppDelegate::didFinishLaunching() {
  if (launched_) return;
  // Set before the steps run, so a step that calls back in here starts nothing twice.
  launched_ = true;
  for (const auto* step : {&steps_.startUpdater, &steps_.applyAppearance, &steps_.setUpNotifications,
                           &steps_.prewarmWebView}) {
    if (*step) (*step)();
  }
}

LaunchSteps AppDelegate::standardSteps() {
  LaunchSteps steps;
  steps.startUpdater = [] { Updater::shared(); };
  steps.applyAppearance = [] { Appearance::shared()->apply(Preferences::appearance()); };
  steps.prewarmWebView = [] { MessageWebHost::prewarm(); };
  return steps;
}

}  // namespace quillmere
