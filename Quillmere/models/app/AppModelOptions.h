#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/CalendarStore.h"
#include "desktop/Desktop.h"
#include "desktop/NotificationCenter.h"
#include "engine/AccountSession.h"
#include "engine/ServerDiscovery.h"
#include "model/Date.h"
#include "models/base/TimerSource.h"
#include "text/Calendar.h"

namespace quillmere {

class SearchIndex;
class TextGeneration;

// What the application fixes at creation; tests replace the clock, the
// calendar and the engine's timing.
struct AppModelOptions {
  bool demo = false;
  // The folder of mail.sqlite and the assistant history; absent: the
  // application folder (Paths::applicationSupport()).
  std::optional<std::filesystem::path> directory;
  Clock clock = systemClock();
  std::function<Calendar()> calendar = [] { return Calendar::current(); };
  SessionTiming engineTiming = {};
  // The toast timer, the snooze wake and the delayed mark-read.
  std::shared_ptr<TimerSource> timers = TimerSource::qt();
  // Clipboard, default applications, file manager, launcher badge.
  std::shared_ptr<Desktop> desktop = Desktop::none();
  // Where new-mail and follow-up notifications go.
  std::shared_ptr<NotificationCenter> notifications = NotificationCenter::none();
  // Told of every nudge the model gives the engine (with or without one):
  // tests watch the nudges through it.
  std::function<void(const std::optional<std::string>& accountID)> nudged;
  // The desktop's search index the model feeds; absent: no system search.
  std::shared_ptr<SearchIndex> searchIndex;
  // The language-model service of summaries and the assistant; absent:
  // MailAI's choice of engine (MailAIGeneration).
  std::shared_ptr<TextGeneration> textGeneration;
  // Where Calendar and Reminders items go.
  std::shared_ptr<CalendarStore> calendarStore = CalendarStore::none();
  // Where the setup wizard looks for an address's servers (DNS, the
  // provider's autoconfig and the public database); tests point it at
  // loopback servers.
  ServerDiscovery::Environment serverLookups = ServerDiscovery::Environment::standard();
};

}  // namespace quillmere
