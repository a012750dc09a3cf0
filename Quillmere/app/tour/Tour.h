#pragma once

// The tour's screens and the steps they share. A screen is a state of one
// window: a fresh application (demo mailbox or none), a state set up on its
// model as the views would set it, then the window to save. Everything here
// runs on the main thread, inside the tour's QApplication.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/app/AccentChoice.h"
#include "models/app/AppModel.h"

class QQuickWindow;

namespace quillmere {
class ComposerView;
class QuillmereApp;
class TextGeneration;
}  // namespace quillmere

namespace quillmere::tour {

QQuickWindow* mainWindowOf(QuillmereApp& app);

struct Screen {
  std::string name;
  bool demo;
  // > 0 keeps only that many points from the left edge (the sidebar).
  int crop;
  // Sets the state up before the window is saved.
  std::function<void(AppModel&)> prepare;
  std::function<QQuickWindow*(QuillmereApp&)> window = mainWindowOf;
  // The language model; absent: the application's own choice.
  std::shared_ptr<TextGeneration> generation = {};
};
using Screens = std::vector<Screen>;

// Adds `more` after the last of `screens`.
void append(Screens& screens, Screens more);

// Points of the main window the sidebar's states keep, and the sidebar with
// the conversation table.
constexpr int kSidebar = 340;
constexpr int kList = 622;

// ---- Waiting ----
// Turns the event loop `rounds` times.
void settle(int rounds = 10);
// Turns the event loop until the model has applied a snapshot made after now.
void awaitSnapshot(AppModel& model);
// Draws frames for a while, so that transitions (swipes, menus, fades) end.
QQuickWindow* runFrames(QuillmereApp& app, int milliseconds = 600);

// ---- Windows ----
// The main window once the model's last changes are drawn.
QQuickWindow* listWindow(QuillmereApp& app);
// A window of the application resized to `width` points, its height kept.
std::function<QQuickWindow*(QuillmereApp&)> atWidth(int width, QQuickWindow* (*window)(QuillmereApp&));
// Clicks the visible item of that object name in the main window, as a
// pointer would (menus open).
std::function<QQuickWindow*(QuillmereApp&)> clickNamed(const char* name);

// ---- The demo mailbox ----
void addFolders(AppModel& model, const std::string& accountID, const std::vector<std::string>& paths);
// Deletes every account after the first `count`.
void keepAccounts(AppModel& model, size_t count);
FolderRecord userFolder(AppModel& model, const std::string& name);
// Folders in two accounts, one of them coloured.
void standardFolders(AppModel& model);
// The standard folders, with the mailbox shown.
void mailbox(AppModel& model, Mailbox box);
// The standard folders, with a conversation of two messages or more open.
void openLongConversation(AppModel& model);
// The first conversation of the inbox open with the assistant panel beside
// it, its summary written.
void openWithAssistant(AppModel& model);
// Triage on the inbox with its first conversation open and loaded.
void triageOpen(AppModel& model);

// ---- Language models ----
// A language model that answers at once: a summary for summaries, an answer
// for questions, each written in three steps; or, not `available`, none at all.
std::shared_ptr<TextGeneration> cannedGeneration(bool available);
// The name of the catalogue's first model: the local model the canned ones
// stand in for.
std::string catalogModelName();

// ---- The composer ----
// A new message to Priya with a subject.
void newMessageWriting(AppModel& model);
// A reply to all of the newest conversation, docked, with Cc and Bcc shown.
void dockedReply(AppModel& model);
// A new message with attachments.
void newMessageWithFiles(AppModel& model);
// The composer changed once it is on screen.
QQuickWindow* withComposer(QuillmereApp& app, const std::function<void(ComposerView&)>& change);

// ---- The settings window ----
// The settings window on its first pane, as the application opens it.
QQuickWindow* generalSettings(QuillmereApp& app);
// The settings window with an accent chosen, on a tab.
QQuickWindow* settingsWindow(QuillmereApp& app, const AccentChoice& accent, int tab = 0);
// The settings window on the pane of that name, the accent the default.
QQuickWindow* settingsPane(QuillmereApp& app, const char* pane);

// ---- The families, each in the order its screens are saved ----
Screens startScreens();           // the main window as it opens
Screens settingsScreens();        // the settings window and its panes, with the two below
Screens agentsScreens();          // the Agents pane
Screens aiSettingsScreens();      // the AI pane and its models
Screens sidebarScreens();         // the sidebar's sections, folders and outbox cards
Screens subscriptionsScreens();   // the subscriptions view
Screens shellScreens();           // the main window's panels, sheets and toast
Screens menuScreens();            // the menus and the menu bar panel
Screens threadAssistantScreens(); // the panel beside a conversation
Screens composerScreens();        // the composer, its bar, menus and AI writer
Screens accountsScreens();        // the Accounts pane
Screens listScreens();            // the conversation table and list pane
Screens paletteScreens();         // the command palette
Screens readerScreens();          // the reader and its menus
Screens assistantScreens();       // the assistant pane and its history
Screens todayScreens();           // Today and triage
Screens widthScreens();           // the windows from their minimum width
Screens mailboxScreens();         // the sidebar on each mailbox

}  // namespace quillmere::tour
