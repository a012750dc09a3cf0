// The windowed application as a module the executable loads only when it
// starts a window, so the agent mode never maps Qt at all.
#include "app/ApplicationModule.h"

#include "app/QuillmereApp.h"

extern "C" __attribute__((visibility("default"))) int quillmere_run_application(int argc, char** argv, int demo) {
  quillmere::LaunchOptions options;
  options.demo = demo != 0;
  return quillmere::runApplication(argc, argv, options);
}
