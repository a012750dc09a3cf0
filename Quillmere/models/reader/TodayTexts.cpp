#include "models/reader/TodayTexts.h"

#include <cctype>

#include <QLocale>
#include <QString>

#include "models/base/DateTexts.h"
#include "models/commands/Commands.h"
#include "text/DateFormatter.h"

namespace quillmere::TodayTexts {

namespace {

std::string peoplePart(int count) {
  if (count <= 0) return {};
  if (count == 1) return "One conversation from a person needs you";
  return std::to_string(count) + " conversations from people need you";
}

std::string updatesPart(int count) {
  if (count <= 0) return {};
  if (count == 1) return "one update is unread";
  return std::to_string(count) + " updates are unread";
}

}  // namespace

std::string briefSentence(int needsYouCount, int updatesCount) {
  std::string people = peoplePart(needsYouCount);
  std::string updates = updatesPart(updatesCount);
  if (people.empty() && updates.empty()) return "You're all caught up. Nothing needs you right now.";
  if (updates.empty()) return people + ". Everything else is read.";
  if (people.empty()) {
    // Only the first character: a leading number stays as it is.
    updates[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(updates[0])));
    return "No one is waiting on you. " + updates + ", whenever you like.";
  }
  return people + ", and " + updates + ".";
}

std::string dateLine(Date now, const Calendar& calendar) {
  const QString day = QString::fromStdString(DateFormatter(calendar, "EEEEdMMMM").string(now));
  return QLocale(QString::fromStdString(calendar.localeID())).toUpper(day).toStdString();
}

std::string snoozeLine(Date wake, Date now, const Calendar& calendar) {
  return "Snoozed mail comes back " + formatTimestamp(wake, now, calendar) + ".";
}

std::string startTriageHelp() {
  return std::string("Go through your mail one conversation at a time, with single-key actions (") +
         Commands::shown(CommandID::triage, Surface::menuBar).shortcut + ")";
}

std::string askHelp() {
  return "Open the assistant (" + Commands::shown(CommandID::assistant, Surface::menuBar).shortcut + ")";
}

const std::vector<Hint>& hints() {
  static const std::vector<Hint> all = {
      {{"J", "K"}, "Move"},
      {{"\u21A9"}, "Open"},
      {{"Ctrl", "K"}, "Commands"},
  };
  return all;
}

}  // namespace quillmere::TodayTexts
