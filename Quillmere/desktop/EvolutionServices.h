#pragma once

#include <memory>

#include "desktop/CalendarStore.h"
#include "desktop/ContactsSource.h"

namespace quillmere {

// Evolution Data Server's address books, calendars and task lists. Its
// client libraries (libebook, libecal, libedataserver, and with them
// libphonenumber, protobuf and abseil) take tens of milliseconds to map and
// bind, and only a sender's picture or an item for the calendar needs them,
// so they live in a module of their own, libquillmere-evolution.so beside
// the executable, loaded the first time one is asked for: a start maps none
// of them.
class EvolutionServices {
 public:
  // What the module gives; both live as long as the process.
  struct Module {
    CalendarStore* calendar = nullptr;
    ContactsSource* contacts = nullptr;
  };
  // The module's one entry, exported by the library under this name.
  using Entry = Module (*)();
  static constexpr const char* kLibrary = "libquillmere-evolution.so";
  static constexpr const char* kEntry = "quillmere_evolution_services";

  // The default calendar and task list, loading the module with its first
  // item. Without the module every item is refused as CalendarStore::none()
  // refuses it. Any thread.
  static std::shared_ptr<CalendarStore> calendar();
  // The address books, loading the module with the first question. Without
  // the module the book never answers. Any thread; never destroyed.
  static ContactsSource& contacts();

  // A start holds the loading back until its first frame is up: the
  // sender pictures of the first rows ask the address book at once, and
  // loading the module on their worker would hold the dynamic loader's lock
  // while the main thread loads Qt's plugins. Questions asked meanwhile wait
  // on their own threads, until ten seconds after the hold at most: a hold
  // that outlasts them is over for every later question. Any thread.
  static void holdLoading();
  static void releaseLoading();
};

}  // namespace quillmere
