#pragma once

namespace quillmere {

class AppModel;

// The notifications' buttons as the registry's commands. The model's
// notifications sit below the registry and cannot reach it; whoever makes
// the model (the application, the tests' fixture) hands them these, so a
// button reads as the registry words it and runs as the registry runs it.
namespace NotificationCommands {

// Gives the model's notifications their buttons: "Archive", "Mark as
// Read" and "Copy Code" from the registry, each run through it on the
// conversation the notification announced, and a click that raises the
// main window and shows that conversation. Main thread only; the buttons
// do nothing once the model is gone.
void attach(AppModel& app);

}  // namespace NotificationCommands

}  // namespace quillmere
