#include "desktop/EvolutionServices.h"

#include <dlfcn.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#include "desktop/LoadingHold.h"
#include "platform/Log.h"

namespace quillmere {
namespace {

const Log& log() {
  static const Log instance(kApplicationID, "desktop");
  return instance;
}

// A hold never outlasts this, should its release never come.
constexpr std::chrono::seconds kLongestHold{10};

LoadingHold& loadingHold() {
  static LoadingHold hold;
  return hold;
}

// State below is protected by moduleLock.
std::mutex moduleLock;
std::optional<EvolutionServices::Module> module;
bool loadTried = false;

std::optional<EvolutionServices::Module> loadModule() {
  // Beside the executable, as the application module is: never from a
  // search path or the working folder.
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    log().error("Quillmere couldn't find its own program file: %s; the calendar and address book stay out of reach",
                error.message().c_str());
    return std::nullopt;
  }
  const auto path = self.parent_path() / EvolutionServices::kLibrary;
  // Local: the module's own copies of our code never stand in for ours.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    log().error("Quillmere couldn't load its calendar and address book module (%s)", ::dlerror());
    return std::nullopt;
  }
  auto entry = reinterpret_cast<EvolutionServices::Entry>(::dlsym(handle, EvolutionServices::kEntry));
  if (!entry) {
    log().error("Quillmere's calendar and address book module is damaged");
    return std::nullopt;
  }
  return entry();  // the library stays loaded for the life of the process
}

// The module, loaded by the first caller (the others wait for it); null
// when it can't be loaded.
const EvolutionServices::Module* services() {
  loadingHold().wait();
  std::lock_guard guard(moduleLock);
  if (!module && !loadTried) {
    loadTried = true;
    module = loadModule();
  }
  return module ? &*module : nullptr;
}

class LazyCalendar : public CalendarStore {
 public:
  void addReminder(const Reminder& reminder) override { target().addReminder(reminder); }
  void addEvent(const Event& event) override { target().addEvent(event); }

 private:
  CalendarStore& target() {
    if (const auto* loaded = services()) return *loaded->calendar;
    static const auto unreachable = CalendarStore::none();
    return *unreachable;
  }
};

class LazyContacts : public ContactsSource {
 public:
  std::optional<std::string> photo(const std::string& email) override {
    const auto* loaded = services();
    return loaded ? loaded->contacts->photo(email) : std::nullopt;
  }
  bool isAvailable() override {
    const auto* loaded = services();
    return loaded && loaded->contacts->isAvailable();
  }
};

}  // namespace

std::shared_ptr<CalendarStore> EvolutionServices::calendar() { return std::make_shared<LazyCalendar>(); }

ContactsSource& EvolutionServices::contacts() {
  static auto* contacts = new LazyContacts;
  return *contacts;
}

void EvolutionServices::holdLoading() { loadingHold().hold(kLongestHold); }

void EvolutionServices::releaseLoading() { loadingHold().release(); }

}  // namespace quillmere
