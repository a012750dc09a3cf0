/*
 * Turns commands into strings in one shared vector, so a test can compare that vector with the
 * lines it expects and check order and arguments together. The two queries, unreadOnly() and
 * isTriaging(), are the exception: they answer from public fields that the test sets and leave no
 * line. The setters of those two states add a line and nothing more, so a query made afterwards
 * still gives the test's own value.
 */
#pragma once
// A palette target that records every call as one line of text, in order,
// for the tests and the benchmark of the command palette.

#include <string>
#include <vector>

#include "models/palette/PaletteTarget.h"

namespace quillmere::testing {

class RecordingPaletteTarget : public PaletteTarget {
 public:
  std::vector<std::string> calls;
  // Set by the test before the code under test asks. After setUnreadOnly(true) the list holds
  // "unreadOnly=true", yet unreadOnly() still returns this field.
  bool unreadOnlyValue = false;
  bool isTriagingValue = false;

  void closePalette() override { calls.push_back("close"); }
  void newMessage() override { calls.push_back("newMessage"); }
  void reply(bool all) override { calls.push_back(all ? "reply all" : "reply"); }
  void forward() override { calls.push_back("forward"); }
  void move(const ThreadSummary& thread, FolderRole role, const std::string& message, const std::string& symbol,
            Tone tone) override {
    // The parts are joined by single blanks without quoting, so a message of several words can't
    // be split back out; compare the whole line. The tone appears as its enum number, so
    // reordering Tone changes the expected text.
    calls.push_back("move " + thread.id() + " " + std::string(rawValue(role)) + " " + message + " " + symbol + " " +
                    std::to_string(static_cast<int>(tone)));
  }
  void toggleStar(const ThreadSummary& thread) override { calls.push_back("toggleStar " + thread.id()); }
  void toggleRead(const ThreadSummary& thread) override { calls.push_back("toggleRead " + thread.id()); }
  void snooze(const ThreadSummary& thread, SnoozeOption option) override {
    calls.push_back("snooze " + thread.id() + " " + std::string(rawValue(option)));
  }
  void setSearchText(const std::string& text) override { calls.push_back("searchText=" + text); }
  void setFolder(const std::optional<FolderRecord>& folder) override {
    // A folder with id 7 gives "folder=7" and an empty optional "folder=none", while showFolder()
    // gives "showFolder 7" for the same folder.
    calls.push_back("folder=" + (folder ? std::to_string(folder->id) : std::string("none")));
  }
  void setMailbox(Mailbox mailbox) override { calls.push_back("mailbox=" + std::string(rawValue(mailbox))); }
  void showFolder(const FolderRecord& folder) override { calls.push_back("showFolder " + std::to_string(folder.id)); }
  void markAllRead() override { calls.push_back("markAllRead"); }
  void setAccountFilter(const std::optional<std::string>& accountID) override {
    // No filter reads "accountFilter=none", the same line an account whose id is "none" would
    // give.
    calls.push_back("accountFilter=" + accountID.value_or("none"));
  }
  bool unreadOnly() const override { return unreadOnlyValue; }
  void setUnreadOnly(bool on) override { calls.push_back(on ? "unreadOnly=true" : "unreadOnly=false"); }
  void checkForNewMail() override { calls.push_back("checkForNewMail"); }
  void startAddingAccount() override { calls.push_back("startAddingAccount"); }
  void openSettings() override { calls.push_back("openSettings"); }
  void setShowsAssistant(bool shows) override { calls.push_back(shows ? "assistant=true" : "assistant=false"); }
  bool isTriaging() const override { return isTriagingValue; }
  void setIsTriaging(bool triaging) override { calls.push_back(triaging ? "triaging=true" : "triaging=false"); }
  void startTriage() override { calls.push_back("startTriage"); }
  void toggleDarkMode() override { calls.push_back("toggleDarkMode"); }
  void togglePin(const ThreadSummary& thread) override { calls.push_back("togglePin " + thread.id()); }
  void addToReminders(const ThreadSummary& thread) override { calls.push_back("addToReminders " + thread.id()); }
  void setFollowUp(const ThreadSummary& thread, FollowUpOption option) override {
    // The option is written as the number days() gives for it, not by name.
    calls.push_back("followUp " + thread.id() + " " + std::to_string(days(option)));
  }
};

}  // namespace quillmere::testing
