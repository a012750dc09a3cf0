// A program that the kill tests start and kill: the application model with
// its engine over one data folder, and the real composer (its automatic
// saving after the pause, its Send), driven by a script read whole from
// standard input, one command a line:
//
//   compose <subject>   a new message to Bob with that subject, body "one"
//   type <word>         the word added to the body (the pause starts again)
//   send                the composer's Send
//                       (both print "no composer" when none is open)
//   undo                the toast's action; prints "undone" or "too late"
//   wait <ms>           the event loop turns that long
//   archive <n>         the first n listed conversations whose subject
//                       starts "Keep" archived together (one Undo toast)
//   snooze              the first listed conversation whose subject starts
//                       "Nap" snoozed until tomorrow; prints "snoozed <key>"
//                       (or "nothing to snooze")
//   kill <ms>           SIGKILL to itself that long from now; the script
//                       goes on meanwhile
//
// Arguments: the data folder, the PEM file of the test CA, the undo delay in
// seconds. Prints "ready" once the account is loaded and "done <command>"
// after each command, flushed, so the test knows how far it got.
#include <signal.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QTimer>

#include "models/app/AppModel.h"
#include "models/composer/ComposerHost.h"
#include "models/composer/ComposerView.h"
#include "models/testing/ServerAccountTesting.h"
#include "platform/TLSTrust.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;

void say(const std::string& line) { std::cout << line << std::endl; }

std::vector<ThreadSummary> listedStartingWith(const AppModel& model, const std::string& prefix) {
  std::vector<ThreadSummary> found;
  for (const auto& thread : model.threads()) {
    if (thread.subject.rfind(prefix, 0) == 0) found.push_back(thread);
  }
  return found;
}

// Runs one command; false when the line is not one.
bool run(AppModel& model, const std::string& line) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  std::string rest;
  std::getline(words >> std::ws, rest);
  ComposerView* view = ComposerHost::of(&model)->composer();
  if (command == "compose") {
    model.newMessage();
    view = ComposerHost::of(&model)->composer();
    if (!view) return false;
    view->setTo(QStringLiteral("Bob <bob@example.org>"));
    view->setSubject(QString::fromStdString(rest));
    view->setBody(QStringLiteral("one"));
  } else if (command == "type" || command == "send") {
    if (!view) {
      say("no composer");
    } else if (command == "type") {
      view->setBody(view->body() + QLatin1Char(' ') + QString::fromStdString(rest));
    } else {
      view->send();
    }
  } else if (command == "undo") {
    bool offered = model.toast() && model.toast()->actionTitle == "Undo";
    model.runToastAction();
    say(offered && model.composer() ? "undone" : "too late");
  } else if (command == "wait") {
    testing::processEventsFor(std::chrono::milliseconds(std::stoi(rest)));
  } else if (command == "archive") {
    auto threads = listedStartingWith(model, "Keep");
    if (threads.size() > static_cast<size_t>(std::stoi(rest))) threads.resize(std::stoi(rest));
    std::set<std::string> ids;
    for (const auto& thread : threads) ids.insert(thread.id());
    model.setSelectedIDs(ids);
    model.moveSelected(FolderRole::archive, "Archived ", "archivebox.fill");
  } else if (command == "snooze") {
    auto threads = listedStartingWith(model, "Nap");
    if (threads.empty()) {
      say("nothing to snooze");
      return true;
    }
    model.snooze(threads.front(), SnoozeOption::tomorrow);
    say("snoozed " + threads.front().threadKey);
  } else if (command == "kill") {
    QTimer::singleShot(std::stoi(rest), [] { ::raise(SIGKILL); });
  } else {
    return false;
  }
  return true;
}

}  // namespace
}  // namespace quillmere

int main(int argc, char** argv) {
  using namespace quillmere;
  if (argc != 4) {
    std::cerr << "usage: composer_kill_driver <data folder> <CA file> <undo delay>\n";
    return 2;
  }
  testing::prepareHeadlessEnvironment();
  QGuiApplication application(argc, argv);
  TLSTrust::setAdditionalCAFile(argv[2]);
  std::vector<std::string> script;
  for (std::string line; std::getline(std::cin, line);) {
    if (!line.empty()) script.push_back(line);
  }

  AppModel model(testing::serverModelOptions(argv[1]));
  model.setInboxSplit(InboxSplit::all);
  model.setUndoSendDelay(std::stod(argv[3]));
  if (!testing::waitUntil([&] { return !model.accounts().empty(); }, std::chrono::seconds(30))) {
    std::cerr << "no account\n";
    return 1;
  }
  say("ready");
  for (const auto& line : script) {
    if (!run(model, line)) {
      std::cerr << "cannot run: " << line << "\n";
      return 1;
    }
    say("done " + line);
  }
  return 0;
}
