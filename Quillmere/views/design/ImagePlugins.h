#pragma once

namespace quillmere {

// Loads Qt's image format plugins on a thread of their own, once per
// process. The first image a view loads from a file otherwise loads every
// plugin library on the main thread (about a third of the first sidebar's
// work); a view that needs one before this is done waits for that one
// library only. Main thread; call as early as the start allows.
void loadImagePluginsAhead();

}  // namespace quillmere
