#pragma once

namespace quillmere {

class AppModel;

// The conversations the model's current list holds: its rows when the list
// is complete, else the store's count of the whole list, since the rows
// stop at the list's limit. The rows alone when the count can't be read.
// One store read for a list longer than its rows. Main thread.
int conversationsInList(const AppModel& app);

}  // namespace quillmere
