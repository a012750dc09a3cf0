#pragma once

#include <functional>
#include <string>

namespace quillmere::agent {

// Runs `command` with `shell` "-lc": a login shell, so the user's own search
// path applies and tools are found where the user installed them. The
// child's standard streams are /dev/null; nothing is shown or logged.
// Returns at once; `done(succeeded)` runs once the child has ended, true
// exactly when it exited with status 0, on a watcher thread that no
// operation blocks while it waits (or at once with false when the shell
// cannot be started). `done` must be short. Any thread.
void runInShell(const std::string& shell, const std::string& command, std::function<void(bool succeeded)> done);

}  // namespace quillmere::agent
