#pragma once

#include <functional>
#include <stop_token>
#include <string>

namespace quillmere::agent {

// Starts one piece of blocking work away from the caller's thread. The work's
// stop token is asked when the program ends; work that can be left undone
// then returns early.
using Executor = std::function<void(std::function<void(std::stop_token)>)>;

// Runs `command` with `shell` "-lc": a login shell, so the user's own search
// path applies and tools are found where the user installed them. The
// child's standard streams are /dev/null; nothing is shown or logged.
// Returns at once; the wait for the child is a task on `executor`, and
// `done(succeeded)` runs there once the child has ended, true exactly when it
// exited with status 0 (or at once, on the caller's thread, with false when
// the shell cannot be started). When the task's stop token is asked first,
// the wait ends, the child is left to finish by itself and `done` never runs:
// the program is ending. `done` must be short. Any thread.
void runInShell(const std::string& shell, const std::string& command, const Executor& executor,
                std::function<void(bool succeeded)> done);

}  // namespace quillmere::agent
