#pragma once
// Journeys: the application as a person uses it, in a real window on the
// test's own X server (the main in tests/support/qt/QtXcbTestMain.cpp),
// over Alice's account at a loopback Dovecot and SMTP server, driven by real
// input events: xdotool sends keys and clicks through the X server, and the
// application reads them from its connection as it would a person's.
//
// A journey is a test of a fixture derived from Journey:
//
//   class SearchJourney : public Journey {};
//   TEST_F(SearchJourney, TypedFast) {
//     start({Dovecot::sampleMessage(1)});        // servers, account, window, first list
//     click(item("searchField"));
//     type("from:amanda");
//     expectRowsOnScreenAreTheModels("typed");
//   }
//
// A journey that fails saves a screenshot of the main window beside the
// test (journey-screens/<suite>.<test>.png) and names it in the log.
// Main thread only.

#include <gtest/gtest.h>

#include <QPoint>
#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/QuillmereApp.h"
#include "model/Account.h"
#include "models/app/AppModel.h"
#include "tests/support/Dovecot.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/TempDir.h"

namespace quillmere::testing {

class Journey : public ::testing::Test {
 protected:
  Journey();
  ~Journey() override;
  void TearDown() override;

  // Starts the servers with `inbox` in Alice's INBOX, stores her account,
  // starts the application with its window shown and active, and waits
  // until the list shows the inbox's conversations (split: All). `prepare`
  // may change her account and the application's options before they are
  // used (an alias, another text generation); the server is up by then.
  // `server` lays the IMAP server out (its separator, a prefix).
  using Preparation = std::function<void(Account& alice, AppModel::Options& options)>;
  void start(const std::vector<std::string>& inbox, const Preparation& prepare = nullptr,
             const Dovecot::Options& server = {});
  // Starts the application over `options` with its window shown and
  // active, as start() does once the account is stored.
  void launch(const AppModel::Options& options);
  // Closes the application, whatever it is doing, and starts it again over
  // the same home (its store, settings and keyring) with the options a
  // start() gives, its window shown and active.
  void restart();
  // The home the application runs in.
  const ScopedHome& home() const { return home_; }

  AppModel& model() const { return app_->model(); }
  QuillmereApp& app() const { return *app_; }
  QQuickWindow* window() const { return app_->mainWindow(); }
  Dovecot& dovecot() const { return *dovecot_; }
  SmtpServer& smtp() const { return *smtp_; }

  // ---- Input, through the X server ----
  // Keys by their X names, as xdotool takes them: "r", "Tab", "ctrl+q".
  void key(const std::string& keys);
  // The key held down for `held`, long enough for the X server to repeat it.
  void hold(const std::string& keys, std::chrono::milliseconds held);
  // Text typed key by key, `delay` apart; the event loop turns meanwhile,
  // so what the keys set off runs between them as it would for a person.
  void type(const std::string& text, std::chrono::milliseconds delay = std::chrono::milliseconds(12));
  // A left click at `at` in the item (its centre by default), with the
  // modifier keys of `holding` held ("ctrl", "shift+ctrl"). The pointer
  // stays there.
  void click(QQuickItem* item, std::optional<QPointF> at = std::nullopt, const std::string& holding = "");
  // The same with the right button, for context menus.
  void rightClick(QQuickItem* item, std::optional<QPointF> at = std::nullopt);
  // The pointer moved to the centre of the item, no button pressed.
  void hover(QQuickItem* item);
  // The mouse wheel turned `notches` clicks at `at` in the item (its
  // centre by default): down the page for a positive count, up for a
  // negative one. The pointer stays there.
  void wheel(QQuickItem* item, int notches, std::optional<QPointF> at = std::nullopt);

  // ---- Finding ----
  // The visible item of that object name (the first in the window's tree,
  // depth first), waiting up to `limit` for it; null when none shows.
  QQuickItem* item(const QString& objectName, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
  // The same, among those for which `matches` holds.
  QQuickItem* item(const QString& objectName, const std::function<bool(QQuickItem*)>& matches,
                   std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
  static QQuickItem* findVisible(QQuickItem* root, const std::function<bool(QQuickItem*)>& matches);
  QQuickItem* focusedItem() const { return window()->activeFocusItem(); }
  // The object name of the item with the keyboard in `in` (the main window
  // by default), its class where it has none; "(nothing)" when none has it.
  std::string focusedName(QQuickWindow* in = nullptr) const;
  // The item takes typing: a text field or area that is not read-only.
  static bool isField(const QQuickItem* item);
  // Why the person can't see where the keyboard is in `in` (the main
  // window by default); empty when they can: what has it shows whole (not
  // cut by the window, by a view that clips it, nor under a scrolling
  // view's bottom margin, where a bar lies), and a field shows its caret,
  // anything else the focus ring drawn round it.
  std::string focusUnseen(QQuickWindow* in = nullptr) const;
  // The same for the conversation table, which draws no ring: the
  // selected row shows where the keyboard is, and while none is selected
  // the keyboard cursor on the row the keys select first.
  std::string tableFocusUnseen() const;
  // The conversation table itself has the keyboard.
  bool inList() const { return focusedName() == "threadTable"; }
  // Presses `keys` until the item named `name` has the keyboard in `in`
  // (the main window by default), each stop one the person can see; the
  // names of the stops passed on the way (a failure when it never comes).
  std::vector<std::string> keyTo(const std::string& keys, const std::string& name, int limit = 40,
                                 QQuickWindow* in = nullptr);
  // The names as a path: " > a > b".
  static std::string joined(const std::vector<std::string>& names);

  // ---- The inbox's split tabs ----
  // The tab of that title ("All", "People", "Updates"), null when none shows.
  QQuickItem* splitTab(const std::string& title) const;
  // Clicks the tab until it is the chosen one, as a person would click
  // again when new mail widened the counts and moved the tab meanwhile.
  void chooseSplitTab(const std::string& title);

  // ---- Mail ----
  // Puts messages in Alice's INBOX and has the engine fetch them now.
  void deliver(const std::vector<std::string>& messages);
  // A plain message from `from` (an address, or "Name <address>").
  static std::string message(int n, const std::string& from, const std::string& subject);
  // A message from Amanda with a line of text and one attached file of
  // that name, type and content (base64 when `base64`).
  static std::string messageWithFile(int n, const std::string& subject, const std::string& filename,
                                     const std::string& mimeType, const std::string& content, bool base64 = false);

  // ---- Toasts ----
  // The toast on screen whose message starts with `message`, waiting for
  // it; null when none shows.
  QQuickItem* shownToast(const std::string& message) const;

  // ---- The conversation table ----
  // Expects the table to draw exactly its model's rows in view once it
  // has settled (tests/support/qt/ListOnScreen.h): each row its own cell
  // in order, and nothing left from an earlier list.
  void expectTableShowsItsRows(const std::string& step);
  // The conversation rows' accessible names, in the model's order.
  std::vector<std::string> tableRows() const;
  // The table's cell of the first conversation whose accessible name holds
  // `text`, once it is on screen; null when none shows.
  QQuickItem* tableRow(const std::string& text) const;

  // Turns the event loop until `done` or `limit`.
  static bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

 private:
  // Runs xdotool with the arguments, turning the event loop until it ends.
  void xdotool(const std::vector<std::string>& arguments, std::chrono::milliseconds limit = std::chrono::seconds(20));
  void clickButton(QQuickItem* item, std::optional<QPointF> at, const char* button, const std::string& holding = "");
  // The xdotool arguments that bring the pointer to `global` (none when it is there).
  static std::vector<std::string> pointerTo(QPoint global);
  QQuickItem* table() const;
  void saveScreenshot();

  ScopedHome home_;
  std::unique_ptr<Dovecot> dovecot_;
  std::unique_ptr<SmtpServer> smtp_;
  std::unique_ptr<QuillmereApp> app_;
};

}  // namespace quillmere::testing
