/*
 * Runs the application in the test's own process against local mail servers, and gives tests the
 * steps to work it and look at the outcome. start() sets up servers and account, then launch()
 * creates the application that window() and model() reach into, so neither may be used before
 * that. Input leaves through a separate xdotool process and comes back as window events, which the
 * application handles only while waitFor() turns the event loop they share. Lookups walk the
 * visible item tree or read the table's model, and the items they return belong to the window's
 * scene, so look them up again after it changes.
 */
#include "app/journeys/Journey.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "models/list/ThreadTableModel.h"
#include "models/testing/ServerAccountTesting.h"
#include "tests/support/qt/ListOnScreen.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere::testing {

using namespace std::chrono_literals;

namespace {

// For messages only: int() drops fractions, so a rectangle 120.8 wide and 32 high at 8,40 reads
// "120x32 at 8,40". Comparisons are made on the unrounded rectangles.
std::string sizeOf(const QRectF& r) {
  return std::to_string(int(r.width())) + "x" + std::to_string(int(r.height())) + " at " + std::to_string(int(r.x())) +
         "," + std::to_string(int(r.y()));
}

// Where `item` is cut from sight, empty when it is not: by the window's
// edge, by a view around it that clips, or under a scrolling view's bottom
// margin, where a bar lies over the content (the reader's reply bar). What
// is taller or wider than the room it has counts as seen once it fills it.
std::string cutFromSight(const QQuickItem* item, const QSizeF& window) {
  const QRectF whole = item->mapRectToScene(item->boundingRect());
  QRectF room(QPointF(), window);
  // Each clipping ancestor can only narrow the room, so nested views add up. The walk starts at
  // the parent: the item's own clip does not cut the item itself.
  for (const QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
    const bool scrolls = up->inherits("QQuickFlickable");
    if (!up->clip() && !scrolls) continue;
    QRectF area = up->mapRectToScene(up->boundingRect());
    // With a view from 0 to 600 and a bottom margin of 80, the room ends at 520, so an item from
    // 500 to 540 shows 20 of its 40 and is reported. An item without the property yields 0, and a
    // negative margin is not allowed to enlarge the room.
    if (scrolls) area.setBottom(area.bottom() - std::max(0.0, up->property("bottomMargin").toDouble()));
    room = room.intersected(area);
  }
  const QRectF seen = whole.intersected(room);
  // One pixel of slack absorbs fractional positions. Taking the smaller of item and room lets an
  // item 900 high pass in a room of 600 once at least 599 of it shows.
  if (seen.width() + 1 >= std::min(whole.width(), room.width()) &&
      seen.height() + 1 >= std::min(whole.height(), room.height()))
    return "";
  return "shows " + (seen.isEmpty() ? std::string("nothing") : sizeOf(seen)) + " of its " + sizeOf(whole) +
         " in the room of " + sizeOf(room);
}

}  // namespace

Journey::Journey() = default;

Journey::~Journey() {
  // The window goes before the servers it talks to.
  app_.reset();
}

// Runs before the destructor, while the window still exists. app_ is tested before window(), which
// dereferences it, because start() can fail before anything was launched.
void Journey::TearDown() {
  if (HasFailure() && app_ && window()) saveScreenshot();
}

// The order matters: the servers must be up before their ports go into the account, and `prepare`
// must run before the account is stored and the options are used. A failed ASSERT leaves only this
// function, so the calling test goes on unless it checks for a fatal failure itself.
void Journey::start(const std::vector<std::string>& inbox, const Preparation& prepare, const Dovecot::Options& server) {
  useTestServers();
  dovecot_ = std::make_unique<Dovecot>(server);
  smtp_ = std::make_unique<SmtpServer>(aliceSmtpOptions());
  if (!inbox.empty()) dovecot_->seed("alice", "INBOX", inbox);
  const auto data = home_.home() / "data";
  Account alice = aliceAccount(dovecot_->imapsPort(), smtp_->port());
  AppModel::Options options = serverModelOptions(data);
  if (prepare) prepare(alice, options);
  storeAccount(data, alice);
  ASSERT_NO_FATAL_FAILURE(launch(options));
  // Set before the conversations are counted, so that the count below covers the whole inbox and
  // not one split of it.
  model().setInboxSplit(InboxSplit::all);
  ASSERT_TRUE(waitFor([&] { return model().phase() == AppModel::Phase::main && !model().accounts().empty(); }, 30s));
  model().engine()->nudge(kServerAccountID, true);
  // Compares conversations with messages, so each message of `inbox` must form a conversation of
  // its own. Two that are threaded together would leave the count one short until the limit runs
  // out.
  ASSERT_TRUE(waitFor([&] { return model().threads().size() == inbox.size(); }, 60s))
      << model().threads().size() << " of " << inbox.size() << " conversations listed";
}

void Journey::launch(const AppModel::Options& options) {
  app_ = std::make_unique<QuillmereApp>(options, LaunchSteps{});
  ASSERT_TRUE(window());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
  // xdotool's keys are sent to whichever window has the X focus, so the window must be active
  // before the first key is pressed.
  window()->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
}

void Journey::restart() {
  // Must come first: the assignment in launch() builds the new application before it destroys the
  // old one, and two would then run over the same data. The options are made afresh here, so what
  // `prepare` changed in them does not apply again.
  app_.reset();
  ASSERT_NO_FATAL_FAILURE(launch(serverModelOptions(home_.home() / "data")));
}

// ---- Input ----

void Journey::xdotool(const std::vector<std::string>& arguments, std::chrono::milliseconds limit) {
  QProcess process;
  QStringList list;
  for (const auto& argument : arguments) list << QString::fromStdString(argument);
  // No shell is involved: each argument reaches xdotool as it stands, and spaces or quotes in
  // typed text need no escaping.
  process.start(QStringLiteral("xdotool"), list);
  ASSERT_TRUE(process.waitForStarted(5000)) << "xdotool is missing (scripts/setup.sh installs it)";
  // Waits by turning the event loop, since a blocking wait would keep the application, on this
  // same thread, from handling the input while it arrives. On a time-out the function returns and
  // QProcess's destructor kills the process.
  ASSERT_TRUE(waitFor([&] { return process.state() == QProcess::NotRunning; }, limit)) << "xdotool hung";
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  // What the last event set off runs before the journey looks.
  QCoreApplication::processEvents();
}

void Journey::key(const std::string& keys) { xdotool({"key", "--delay", "30", keys}); }

void Journey::hold(const std::string& keys, std::chrono::milliseconds held) {
  // One xdotool run does all three steps, so process start-up does not lengthen the hold. The
  // sleep is in seconds: 1500 ms is passed as 1.500000.
  xdotool({"keydown", keys, "sleep", std::to_string(held.count() / 1000.0), "keyup", keys});
}

void Journey::type(const std::string& text, std::chrono::milliseconds delay) {
  // "--" ends the options, so text beginning with a dash is typed and not parsed. The limit grows
  // with the text: 100 bytes at 12 ms add 1.2 s to the 20 s.
  xdotool({"type", "--delay", std::to_string(delay.count()), "--", text}, 20s + delay * text.size());
}

void Journey::click(QQuickItem* item, std::optional<QPointF> at, const std::string& holding) {
  clickButton(item, at, "1", holding);
}

void Journey::rightClick(QQuickItem* item, std::optional<QPointF> at) { clickButton(item, at, "3"); }

void Journey::hover(QQuickItem* item) {
  ASSERT_TRUE(item);
  const QPoint global = item->window()->mapToGlobal(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
  // An empty list means the pointer is already on the spot, and there is nothing to run.
  if (const std::vector<std::string> move = pointerTo(global); !move.empty()) xdotool(move);
}

std::vector<std::string> Journey::pointerTo(QPoint global) {
  // xdotool's --sync waits for the pointer to move: for a pointer already
  // there (a second click on the same spot) it would wait for ever.
  if (QCursor::pos() == global) return {};
  return {"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())};
}

void Journey::clickButton(QQuickItem* item, std::optional<QPointF> at, const char* button, const std::string& holding) {
  // A lookup that found nothing can be passed straight in: the null is recorded as a failure here
  // and no input is sent.
  ASSERT_TRUE(item);
  const QPointF local = at.value_or(QPointF(item->width() / 2, item->height() / 2));
  const QPoint global = item->window()->mapToGlobal(item->mapToScene(local).toPoint());
  // Pointer, modifiers and button go into one command chain, in that order, so the modifier is
  // pressed once the pointer has arrived and released right after the click. With the pointer
  // already in place the chain starts at the modifier or the click.
  std::vector<std::string> arguments = pointerTo(global);
  if (!holding.empty()) arguments.insert(arguments.end(), {"keydown", holding});
  arguments.insert(arguments.end(), {"click", button});
  if (!holding.empty()) arguments.insert(arguments.end(), {"keyup", holding});
  xdotool(arguments);
}

void Journey::wheel(QQuickItem* item, int notches, std::optional<QPointF> at) {
  ASSERT_TRUE(item);
  const QPointF local = at.value_or(QPointF(item->width() / 2, item->height() / 2));
  const QPoint global = item->window()->mapToGlobal(item->mapToScene(local).toPoint());
  // X names the wheel's clicks buttons 4 (up) and 5 (down).
  std::vector<std::string> arguments = pointerTo(global);
  // The sign picks the button and the size the repeat count: -3 becomes three clicks of button 4.
  arguments.insert(arguments.end(),
                   {"click", "--repeat", std::to_string(std::abs(notches)), "--delay", "40", notches > 0 ? "5" : "4"});
  xdotool(arguments);
}

// ---- Finding ----

QQuickItem* Journey::findVisible(QQuickItem* root, const std::function<bool(QQuickItem*)>& matches) {
  // A hidden item ends the search of its whole subtree. Visible here means Qt's flag: an item
  // scrolled out of view or fully transparent still counts.
  if (!root || !root->isVisible()) return nullptr;
  // The parent is tested before its children. A `matches` that returns false throughout makes this
  // a walk over every visible item, which callers can use to collect them.
  if (matches(root)) return root;
  for (QQuickItem* child : root->childItems())
    if (QQuickItem* found = findVisible(child, matches)) return found;
  return nullptr;
}

QQuickItem* Journey::item(const QString& objectName, std::chrono::milliseconds limit) const {
  return item(objectName, [](QQuickItem*) { return true; }, limit);
}

QQuickItem* Journey::item(const QString& objectName, const std::function<bool(QQuickItem*)>& matches,
                          std::chrono::milliseconds limit) const {
  QQuickItem* found = nullptr;
  waitFor(
      [&] {
        // Searched anew on every turn, so the result is from the last look and not an item found
        // earlier. Running out of time records no failure; the caller gets null and has to check
        // it.
        found = findVisible(window()->contentItem(),
                            [&](QQuickItem* item) { return item->objectName() == objectName && matches(item); });
        return found != nullptr;
      },
      limit);
  return found;
}

std::string Journey::focusedName(QQuickWindow* in) const {
  QQuickItem* focused = (in ? in : window())->activeFocusItem();
  if (!focused) return "(nothing)";
  return focused->objectName().isEmpty() ? focused->metaObject()->className() : focused->objectName().toStdString();
}

bool Journey::isField(const QQuickItem* item) {
  // An item without a readOnly property gives an invalid value and is no field, and neither is a
  // null item. Only a property that is present and false counts.
  const QVariant readOnly = item ? item->property("readOnly") : QVariant();
  return readOnly.isValid() && !readOnly.toBool();
}

// Checks run from general to particular: something has the focus, it has a size and is shown, it
// is not cut off, and then the mark suited to its kind. The first check that fails gives the
// answer.
std::string Journey::focusUnseen(QQuickWindow* in) const {
  QQuickWindow* shown = in ? in : window();
  QQuickItem* focused = shown->activeFocusItem();
  if (!focused) return "nothing has the keyboard";
  const std::string name = focusedName(shown);
  if (!focused->isVisible() || focused->width() <= 0 || focused->height() <= 0)
    return name + " has the keyboard and is not on screen";
  if (const std::string cut = cutFromSight(focused, shown->size()); !cut.empty())
    return name + " has the keyboard and " + cut;
  // Fields and the table leave before the ring check, because neither is marked by a ring.
  if (isField(focused)) return "";
  if (name == "threadTable") return tableFocusUnseen();
  QQuickItem* ring = findVisible(shown->contentItem(), [](QQuickItem* item) {
    return item->objectName() == QLatin1String("focusRingShape");
  });
  if (!ring) return name + " has the keyboard and no ring shows";
  const QRectF around = ring->mapRectToScene(ring->boundingRect());
  // Trimmed to the window, as a ring cannot surround the part of an item that lies outside it.
  const QRectF target = focused->mapRectToScene(focused->boundingRect()).intersected(QRectF(QPointF(), shown->size()));
  if (!around.adjusted(-1, -1, 1, 1).contains(target)) return name + " has the keyboard and the ring is elsewhere";
  // Drawn, not only laid out: the ring's colour is on the screen at its top edge.
  const QImage shot = shown->grabWindow();
  // The grabbed image is in device pixels while items are in logical ones. At a ratio of 2, a ring
  // centred on x 100 with its top at 40 is sampled at pixel 200,82, one logical pixel inside the
  // edge.
  const qreal ratio = shot.devicePixelRatio();
  const QColor drawn = shot.pixelColor(QPoint(int(around.center().x() * ratio), int((around.top() + 1) * ratio)));
  const QColor accent = ring->parentItem()->property("ringColor").value<QColor>();
  // The three channel differences are summed, leaving room for blended edges: 20 in each makes 60
  // and passes, 61 in total does not.
  if (std::abs(drawn.red() - accent.red()) + std::abs(drawn.green() - accent.green()) +
          std::abs(drawn.blue() - accent.blue()) > 60)
    return name + " has the keyboard and its ring is not drawn";
  return "";
}

// The table draws no ring: the selected row shows where the keyboard is,
// and while none is selected, the keyboard cursor on the row the keys
// select first.
std::string Journey::tableFocusUnseen() const {
  // No waiting here, since a ring is the fault being looked for. The marks further down get a
  // second to appear because they are expected.
  if (QQuickItem* ring = item(QStringLiteral("focusRingShape"), 0s)) {
    const QRectF around = ring->mapRectToScene(ring->boundingRect());
    return "the table has the keyboard and a ring is drawn at " + std::to_string(int(around.x())) + "," +
           std::to_string(int(around.y())) + " " + std::to_string(int(around.width())) + "x" +
           std::to_string(int(around.height()));
  }
  if (!model().selectedThreadID() && model().selectedIDs().empty()) {
    // An empty list has no row to mark, so it passes without a cursor.
    if (model().threads().empty() || item(QStringLiteral("keyboardCursor"), 1s)) return "";
    return "the table has the keyboard, nothing is selected and no row shows the keyboard cursor";
  }
  if (!item(QStringLiteral("selection"), 1s)) return "the table has the keyboard and no selected row shows";
  return "";
}

std::vector<std::string> Journey::keyTo(const std::string& keys, const std::string& name, int limit, QQuickWindow* in) {
  QQuickWindow* shown = in ? in : window();
  std::vector<std::string> path;
  for (int stop = 0; stop < limit; ++stop) {
    QQuickItem* before = shown->activeFocusItem();
    key(keys);
    // The result is ignored on purpose: a key that leaves the focus where it was still counts as a
    // stop and uses up one of `limit`.
    waitFor([&] { return shown->activeFocusItem() != before; }, 2s);
    path.push_back(focusedName(shown));
    std::string unseen;
    // An unseen stop is recorded as a failure but the walk continues, so one run reports every
    // such stop. `unseen` keeps the reason from the last try for the message.
    EXPECT_TRUE(waitFor([&] { return (unseen = focusUnseen(shown)).empty(); }, 2s)) << "at " << path.back() << ": " << unseen;
    // Tested only after a press, so an item that already has the keyboard must be reached again.
    // The returned path ends with `name` itself.
    if (path.back() == name) return path;
  }
  ADD_FAILURE() << keys << " never reached " << name << ":" << joined(path);
  return path;
}

std::string Journey::joined(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += " > " + name;
  return text;
}

bool Journey::waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return waitUntil(done, limit);
}

// ---- The inbox's split tabs ----

QQuickItem* Journey::splitTab(const std::string& title) const {
  const QString wanted = QString::fromStdString(title);
  return item(QStringLiteral("splitTab"), [&](QQuickItem* tab) { return tab->property("title").toString() == wanted; });
}

void Journey::chooseSplitTab(const std::string& title) {
  // Finds the tab again on each call instead of keeping a pointer, so a tab that was replaced
  // meanwhile is still judged correctly. A tab already chosen is not clicked at all.
  auto chosen = [&] {
    QQuickItem* shown = splitTab(title);
    return shown && shown->property("isSelected").toBool();
  };
  // New mail changes the tabs' counts and so their widths: a click aimed
  // just before a tab moved lands beside it, and is made again.
  for (int attempt = 0; attempt < 3 && !chosen(); ++attempt) {
    click(splitTab(title));
    waitFor(chosen, 2s);
  }
  ASSERT_TRUE(chosen()) << "the " << title << " tab could not be chosen";
}

// ---- Mail ----

void Journey::deliver(const std::vector<std::string>& messages) {
  // The mail must be on the server before the engine is told to look. Nothing here waits for the
  // list, so the caller waits for the new rows.
  dovecot_->seed("alice", "INBOX", messages);
  model().engine()->nudge(kServerAccountID, false);
}

// `n` sets both the time and the Message-ID, so it must differ between messages. The minute is n %
// 60 and the hour 8 plus the whole hours in n: 75 gives 9:15. Times repeat after 720, when the
// hour wraps back to 8.
std::string Journey::message(int n, const std::string& from, const std::string& subject) {
  std::ostringstream m;
  m << "From: " << from << "\r\n"
    << "To: Alice <alice@example.com>\r\n"
    << "Subject: " << subject << "\r\n"
    << "Date: Sun, 13 Dec 2026 " << (8 + n / 60 % 12) << ":" << (n % 60 < 10 ? "0" : "") << n % 60 << ":00 +0000\r\n"
    << "Message-ID: <journey-" << n << "@example.com>\r\n"
    << "MIME-Version: 1.0\r\n"
    << "Content-Type: text/plain; charset=utf-8\r\n"
    << "\r\n"
    << "Note " << n << " about " << subject << ".\r\n";
  return m.str();
}

// `base64` only adds the header; the caller passes `content` already encoded. The boundary is "b",
// so content must hold no line starting with "--b". The date is the same for every `n`, and only
// the Message-ID tells such messages apart.
std::string Journey::messageWithFile(int n, const std::string& subject, const std::string& filename,
                                     const std::string& mimeType, const std::string& content, bool base64) {
  std::ostringstream m;
  m << "From: Amanda Reyes <amanda@example.com>\r\nTo: Alice <alice@example.com>\r\nSubject: " << subject << "\r\n"
    << "Date: Sun, 13 Dec 2026 09:00:00 +0000\r\nMessage-ID: <journey-file-" << n << "@example.com>\r\n"
    << "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
    << "--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" << filename << " is attached.\r\n"
    << "--b\r\nContent-Type: " << mimeType << "; name=\"" << filename << "\"\r\n"
    << "Content-Disposition: attachment; filename=\"" << filename << "\"\r\n"
    << (base64 ? "Content-Transfer-Encoding: base64\r\n" : "") << "\r\n"
    << content << "\r\n--b--\r\n";
  return m.str();
}

// ---- Toasts ----

QQuickItem* Journey::shownToast(const std::string& message) const {
  const QString wanted = QString::fromStdString(message);
  // Compares the beginning only, so a test may leave out the end of a long message; an empty
  // `message` would match whichever toast is found first.
  return item(QStringLiteral("toastView"), [&](QQuickItem* view) {
    return view->property("toast").toMap().value(QStringLiteral("message")).toString().startsWith(wanted);
  });
}

// ---- The conversation table ----

QQuickItem* Journey::table() const {
  // A single look without waiting, which suits the callers that poll it.
  return findVisible(window()->contentItem(),
                     [](QQuickItem* item) { return item->objectName() == QLatin1String("threadTable"); });
}

void Journey::expectTableShowsItsRows(const std::string& step) {
  // The pane swaps its empty state for the table on its next turn, which
  // may come after the model lists the rows; an empty list keeps the empty
  // state instead of the table.
  QQuickItem* list = nullptr;
  waitFor(
      [&] {
        list = table();
        return list || model().threads().empty();
      },
      3s);
  // Only an empty model with no table is let through. A table still showing over an empty model
  // goes on to the comparison.
  if (!list && model().threads().empty()) return;
  ASSERT_TRUE(list) << "no conversation table after " << step;
  std::string mismatch;
  waitFor(
      [&] {
        // Overwritten on each turn, so the failure text describes the state at the end of the wait
        // and not a passing one.
        mismatch = listOnScreenMismatch(window(), list, ThreadTableModel::AccessibleNameRole);
        return mismatch.empty();
      },
      3s);
  EXPECT_EQ(mismatch, "") << "after " << step;
}

std::vector<std::string> Journey::tableRows() const {
  std::vector<std::string> names;
  QQuickItem* list = table();
  auto* rows = list ? list->property("table").value<ThreadTableModel*>() : nullptr;
  // Reads the model and not the screen, so rows scrolled out of view are included. Without a table
  // the loop does not run and the list is empty.
  for (int row = 0; rows && row < rows->rowCount(); ++row) {
    const QModelIndex index = rows->index(row);
    if (rows->data(index, ThreadTableModel::KindRole).toString() == QLatin1String("thread"))
      names.push_back(rows->data(index, ThreadTableModel::AccessibleNameRole).toString().toStdString());
  }
  return names;
}

QQuickItem* Journey::tableRow(const std::string& text) const {
  QQuickItem* cell = nullptr;
  waitFor([&] {
    QQuickItem* list = table();
    auto* rows = list ? list->property("table").value<ThreadTableModel*>() : nullptr;
    for (int row = 0; rows && row < rows->rowCount(); ++row) {
      const QModelIndex index = rows->index(row);
      if (rows->data(index, ThreadTableModel::KindRole).toString() != QLatin1String("thread") ||
          !rows->data(index, ThreadTableModel::AccessibleNameRole).toString().contains(QString::fromStdString(text)))
        continue;
      // The model says which row matches, and the view is asked for the cell drawing it. If there
      // is none yet, this look ends at the first match and the next turn tries again; nothing is
      // scrolled to bring the row into view.
      QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, cell), Q_ARG(int, row));
      return cell != nullptr && cell->isVisible();
    }
    return false;
  });
  return cell;
}

// Each "/" in the name becomes "-", as it would otherwise name a subfolder: suite
// Layouts/FolderChangesJourney is saved under Layouts-FolderChangesJourney. The folder is made
// under the current directory.
void Journey::saveScreenshot() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  QDir folder(QDir::current().filePath(QStringLiteral("journey-screens")));
  folder.mkpath(QStringLiteral("."));
  // A parameterised journey's names hold "/".
  const QString file = folder.filePath(
      QStringLiteral("%1.%2.png").arg(test->test_suite_name(), test->name()).replace(QLatin1Char('/'), QLatin1Char('-')));
  // A picture that cannot be saved is only printed, so it adds no failure to the one being
  // reported.
  if (window()->grabWindow().save(file))
    std::fprintf(stderr, "The window when the journey failed: %s\n", qPrintable(file));
  else
    std::fprintf(stderr, "Couldn't save the journey's screenshot to %s\n", qPrintable(file));
}

}  // namespace quillmere::testing
