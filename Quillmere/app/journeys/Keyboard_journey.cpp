// The keyboard alone, through the list, the reader, a reply, the palette
// and back; and a new message written, given files and sent by keys alone. After every key the item with the keyboard is one the person
// can see has it (a field's caret, or the focus ring drawn around it), Tab
// and Shift+Tab go round the whole window back to the list, Escape always
// brings the keyboard back to the list, and the list's keys work there.
// Each step's window is saved (journey-screens/KeyboardJourney/).
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QQuickItem>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "app/journeys/Journey.h"
#include "models/composer/ComposerHost.h"
#include "models/composer/ComposerView.h"
#include "views/reader/MessageWebHost.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class KeyboardJourney : public Journey {
 protected:
  // The table or one of its rows' buttons has it: the list's keys work there.
  bool withinList() const {
    for (QQuickItem* up = focusedItem(); up; up = up->parentItem())
      if (up->objectName() == QLatin1String("threadTable")) return true;
    return false;
  }
  std::string openSubject() const { return model().openThread() ? model().openThread()->subject : ""; }
  bool replying() const { return ComposerHost::of(&model())->composer() != nullptr; }
  ComposerView* composer() const { return ComposerHost::of(&model())->composer(); }
  // The file chooser the application shows over its window, once it has
  // the keyboard; null when none shows.
  static QFileDialog* chooser() {
    QFileDialog* shown = nullptr;
    waitFor([&] {
      shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      return shown && QApplication::activeWindow() == shown;
    });
    return shown;
  }

  // One of the invisible stops that hand the keyboard into a body or on.
  static bool isGate(const QQuickItem* item) { return item && item->inherits("quillmere::TabGate"); }
  // A message from Amanda whose body is `body`, of that type ("text/plain", "text/html").
  static std::string messageOfType(int n, const std::string& subject, const std::string& type, const std::string& body) {
    std::ostringstream m;
    m << "From: Amanda Reyes <amanda@example.com>\r\nTo: Alice <alice@example.com>\r\nSubject: " << subject << "\r\n"
      << "Date: Sun, 13 Dec 2026 10:0" << n << ":00 +0000\r\nMessage-ID: <journey-typed-" << n << "@example.com>\r\n"
      << "MIME-Version: 1.0\r\nContent-Type: " << type << "; charset=utf-8\r\n\r\n"
      << body << "\r\n";
    return m.str();
  }
  // The open message's page, once it has laid out.
  MessageWebHost* htmlBody() const {
    QQuickItem* found = nullptr;
    waitFor([&] {
      return (found = findVisible(window()->contentItem(), [](QQuickItem* host) {
                return qobject_cast<MessageWebHost*>(host) && host->property("isReady").toBool();
              })) != nullptr;
    }, 20s);
    return qobject_cast<MessageWebHost*>(found);
  }
  // The link of the page the keyboard is on, "" when none.
  std::string focusedLink(MessageWebHost* page) const {
    return page->property("focusedLink").toUrl().toString().toStdString();
  }
  // The link of a plain body the keyboard is on, "" when none.
  std::string plainFocusedLink() const {
    QQuickItem* focused = focusedItem();
    if (!focused || focused->objectName() != QLatin1String("plainLinkFocus")) return "";
    QQuickItem* body = focused->parentItem();
    QObject* layout = body->property("layout").value<QObject*>();
    QVariantMap link;
    QMetaObject::invokeMethod(layout, "link", Q_RETURN_ARG(QVariantMap, link),
                              Q_ARG(int, body->property("focusedLink").toInt()));
    return link.value(QStringLiteral("url")).toString().toStdString();
  }
  // Where the page drew the ring of its focused link: the box round the
  // pixels of the window's focus colour over the page; empty when none.
  QRectF linkRing(MessageWebHost* page) const {
    const QImage shot = window()->grabWindow();
    const qreal ratio = shot.devicePixelRatio();
    const QColor accent = item(QStringLiteral("focusRing"), 1s)->property("ringColor").value<QColor>();
    const QRect area = page->mapRectToScene(page->boundingRect()).toAlignedRect().intersected(QRect(QPoint(), window()->size()));
    QRectF found;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        const QColor drawn = shot.pixelColor(QPoint(int(x * ratio), int(y * ratio)));
        if (std::abs(drawn.red() - accent.red()) + std::abs(drawn.green() - accent.green()) +
                std::abs(drawn.blue() - accent.blue()) <= 40)
          found |= QRectF(x, y, 1, 1);
      }
    }
    return found;
  }
  void saveStep(int n, const std::string& step) {
    QDir folder(QDir::current().filePath(QStringLiteral("journey-screens/KeyboardJourney")));
    folder.mkpath(QStringLiteral("."));
    window()->grabWindow().save(folder.filePath(QStringLiteral("%1 %2.png").arg(n, 2, 10, QLatin1Char('0')).arg(QString::fromStdString(step))));
  }
};

TEST_F(KeyboardJourney, ListReaderReplyPaletteAndBack) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday"),
         message(2, "Ben Ode <ben@example.com>", "Flight details"),
         message(3, "Chloe Park <chloe@example.com>", "Quarterly report")});
  click(tableRow("Flight details"));
  ASSERT_TRUE(waitFor([&] { return openSubject() == "Flight details" && inList(); }));

  struct Step {
    const char* keys;
    const char* name;
    std::function<bool()> done;
  };
  const Step steps[] = {
      {"Return", "Return on the open conversation", [&] { return openSubject() == "Flight details"; }},
      {"Tab", "Tab reaches the open row's buttons", [&] { return withinList() && !inList(); }},
      {"Tab", "Tab goes on", [&] { return !inList(); }},
      {"Escape", "Escape gives the list the keyboard", [&] { return inList(); }},
      {"j", "j opens the next conversation", [&] { return openSubject() == "Lunch on Friday"; }},
      {"k", "k the one before", [&] { return openSubject() == "Flight details"; }},
      {"r", "r opens a reply with the keyboard in it", [&] { return replying() && isField(focusedItem()); }},
      {"ctrl+k", "the palette opens over the reply", [&] { return model().isPaletteOpen() && isField(focusedItem()); }},
      {"Escape", "Escape closes the palette, the reply has the keyboard again",
       [&] { return !model().isPaletteOpen() && replying() && isField(focusedItem()); }},
      {"Escape", "Escape closes the reply", [&] { return !replying(); }},
      {"Escape", "Escape once more, the list has the keyboard", [&] { return inList(); }},
      {"j", "the list's keys work again", [&] { return openSubject() == "Lunch on Friday"; }},
  };
  int n = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    key(step.keys);
    EXPECT_TRUE(waitFor(step.done, 5s)) << "after " << step.keys;
    // The ring follows on the next frame.
    std::string unseen;
    EXPECT_TRUE(waitFor([&] { return (unseen = focusUnseen()).empty(); }, 2s)) << unseen;
    saveStep(++n, step.name);
  }

  // Round the window and back, forwards and backwards, seeing every stop;
  // back in the list, its keys work.
  const char* const subjects[] = {"Flight details", "Lunch on Friday"};
  for (const char* keys : {"Tab", "shift+Tab"}) {
    SCOPED_TRACE(keys);
    int stops = 0;
    bool left = false;
    std::string path;
    while (stops < 80 && !(left && withinList())) {
      key(keys);
      ++stops;
      left = left || !withinList();
      if (QQuickItem* focused = focusedItem())
        path += " > " + (focused->objectName().isEmpty() ? std::string(focused->metaObject()->className())
                                                         : focused->objectName().toStdString());
      std::string unseen;
      EXPECT_TRUE(waitFor([&] { return (unseen = focusUnseen()).empty(); }, 2s)) << "stop " << stops << ": " << unseen;
      if (!unseen.empty()) break;
    }
    EXPECT_TRUE(left && withinList()) << keys << " did not come back to the list in " << stops << " stops:" << path;
    EXPECT_GT(stops, 10) << keys << " went round too few stops:" << path;
    saveStep(++n, std::string(keys) + " round the window");
    const std::string next = subjects[openSubject() == subjects[0] ? 1 : 0];
    key(next == subjects[0] ? "k" : "j");
    EXPECT_TRUE(waitFor([&] { return openSubject() == next; })) << "the list's keys do nothing after " << keys;
  }
}

// The links of a message body, HTML and plain, by the keyboard alone: Tab
// from the stop before the body lands on its first link (the button an
// HTML mail holds between its links is no stop, nor a link it hides), Tab
// goes on to the second and then out to the window's next stop, Shift+Tab
// comes back the same way and out before the body; each link shows its
// ring; Return opens the link the way a click does, through the
// application's opener, and the page stays; Escape gives the list the
// keyboard and its keys work.
TEST_F(KeyboardJourney, LinksOfAMessageBody) {
  const std::string first = "https://example.com/agenda";
  const std::string second = "mailto:amanda@example.com";
  start({messageOfType(1, "Agenda as a page", "text/html",
                       "<html><body><p>The <a href=\"" + first + "\">agenda</a> is up.</p>"
                       "<p><button>Vote</button> <a href=\"javascript:void(0)\">nothing</a>"
                       "<a href=\"https://example.com/empty\"></a>"
                       "<a href=\"https://example.com/tiny\" style=\"font-size: 0\">tiny</a>"
                       "<a href=\"https://example.com/clear\" style=\"color: transparent\">clear</a>"
                       "<a href=\"https://example.com/away\" style=\"position: absolute; left: -9999px\">away</a>"
                       "<a href=\"https://example.com/faded\" style=\"opacity: 0\">faded</a>"
                       "<svg width=\"60\" height=\"20\"><a xlink:href=\"https://example.com/drawn\">"
                       "<text y=\"15\">drawn</text></a></svg></p>"
                       "<div style=\"height: 0; max-height: 0; overflow: hidden\"><a href=\"https://example.com/pre\">pre</a></div>"
                       "<div style=\"width: 0; overflow: hidden\"><a href=\"https://example.com/narrow\">narrow</a></div>"
                       "<p style=\"position: relative; background: #fff\">"
                       "<a href=\"https://example.com/inset\" style=\"clip-path: inset(50%)\">inset</a> "
                       "<a href=\"https://example.com/circle\" style=\"clip-path: circle(0)\">circle</a> "
                       "<a href=\"https://example.com/filter\" style=\"filter: opacity(0)\">filter</a> "
                       "<a href=\"https://example.com/white\" style=\"color: #fff\">white</a> "
                       "<a href=\"https://example.com/behind\" style=\"position: relative; z-index: -1\">behind</a> "
                       "<a href=\"https://example.com/rect\" style=\"position: absolute; clip: rect(0, 0, 0, 0)\">rect</a> "
                       "<span style=\"position: relative\"><a href=\"https://example.com/covered\">covered</a>"
                       "<span style=\"position: absolute; left: 0; top: 0; right: 0; bottom: 0; background: #fff\"></span></span>"
                       "<img src=\"data:image/gif;base64,R0lGODlhAQABAIAAAP8AAAAAACH5BAAAAAAALAAAAAABAAEAAAICRAEAOw==\" width=\"20\" height=\"20\" usemap=\"#m\"><map name=\"m\">"
                       "<area href=\"https://example.com/area\" coords=\"0,0,0,0\"></map></p>"
                       "<p>Questions to <a href=\"" + second + "\">Amanda</a>.</p></body></html>"),
         message(2, "Ben Ode <ben@example.com>", "Flight details"),
         messageOfType(3, "Agenda in plain text", "text/plain",
                       "The agenda is up: " + first + "\r\nQuestions to amanda@example.com, please.")});
  std::vector<std::string> opened;
  MessageWebHost::setLinkOpener([&](const QUrl& url) { opened.push_back(url.toString().toStdString()); });
  struct RestoreOpener {
    ~RestoreOpener() { MessageWebHost::setLinkOpener({}); }
  } restore;

  struct Case {
    const char* subject;
    bool html;
  } cases[] = {{"Agenda as a page", true}, {"Agenda in plain text", false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subject);
    opened.clear();
    click(tableRow(c.subject));
    ASSERT_TRUE(waitFor([&] { return openSubject() == c.subject && inList(); }))
        << openSubject() << ", the keyboard on " << (focusedItem() ? focusedItem()->metaObject()->className() : "nothing")
        << " " << (focusedItem() ? focusedItem()->objectName().toStdString() : "");
    MessageWebHost* page = nullptr;
    if (c.html) {
      ASSERT_TRUE(page = htmlBody()) << "the page did not lay out";
      // Its script has counted the links (the keyboard would pass a page
      // that has not yet said it has any).
      waitFor([&] { return page->property("hasLinks").toBool(); });
    } else {
      ASSERT_TRUE(item(QStringLiteral("plainBody")));
    }
    const QUrl pageUrl = page ? page->pageUrl() : QUrl();
    // The link the keyboard is on, and whether the person can see it.
    auto link = [&] { return page ? focusedLink(page) : plainFocusedLink(); };
    auto ringUnseen = [&]() -> std::string {
      if (!page) return focusUnseen();
      const QRectF ring = linkRing(page);
      if (ring.isEmpty()) return "the page draws no ring round " + link();
      if (ring.height() > 60) return "the page's ring is round more than a link";
      return "";
    };

    // Tab along the window until the keyboard reaches a link.
    QQuickItem* before = nullptr;
    std::string path;
    for (int stops = 0; stops < 40 && link().empty(); ++stops) {
      before = focusedItem();
      key("Tab");
      waitFor([&] { return focusedItem() != before && !isGate(focusedItem()); }, 2s);
      waitFor([&] { return !link().empty(); }, 300ms);
      QQuickItem* focused = focusedItem();
      path += " > " + (!link().empty() ? link()
                       : !focused ? std::string("nothing")
                       : focused->objectName().isEmpty() ? std::string(focused->metaObject()->className())
                                                          : focused->objectName().toStdString());
    }
    ASSERT_EQ(link(), first) << "Tab did not reach the first link:" << path;
    ASSERT_TRUE(before);

    struct Step {
      const char* keys;
      const char* name;
      std::function<bool()> done;
    };
    const Step steps[] = {
        {"", "Tab reaches the first link", [&] { return link() == first; }},
        {"Tab", "Tab goes to the second link", [&] { return link() == second; }},
        {"Tab", "Tab leaves the body",
         [&] {
           QQuickItem* now = focusedItem();
           return link().empty() && now && now != before && !isGate(now) &&
                  !qobject_cast<MessageWebHost*>(now) && (!page || !page->isAncestorOf(now));
         }},
        {"shift+Tab", "Shift+Tab comes back to the second link", [&] { return link() == second; }},
        {"shift+Tab", "Shift+Tab to the first link", [&] { return link() == first; }},
        {"shift+Tab", "Shift+Tab leaves before the body", [&] { return focusedItem() == before; }},
        {"Tab", "Tab comes in at the first link again", [&] { return link() == first; }},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.name);
      if (*step.keys) key(step.keys);
      EXPECT_TRUE(waitFor(step.done, 5s)) << "after " << step.keys << ", the keyboard is on "
                                          << (link().empty() ? "no link" : link());
      std::string unseen;
      EXPECT_TRUE(waitFor([&] { return (unseen = link().empty() ? focusUnseen() : ringUnseen()).empty(); }, 2s))
          << unseen;
      saveStep(++n, std::string(c.html ? "html" : "plain") + " links: " + step.name);
    }

    // Return opens the link through the application's opener, as a click
    // does; the page stays where it is.
    key("Return");
    EXPECT_TRUE(waitFor([&] { return !opened.empty(); }, 5s)) << "Return on a link opened nothing";
    EXPECT_EQ(opened, std::vector<std::string>{first});
    waitFor([] { return false; }, 300ms);
    if (page) EXPECT_EQ(page->pageUrl(), pageUrl) << "the page navigated";
    EXPECT_EQ(link(), first);

    key("Escape");
    EXPECT_TRUE(waitFor([&] { return inList(); }, 5s)) << "Escape on a link did not give the list the keyboard";
    key("j");
    EXPECT_TRUE(waitFor([&] { return openSubject() != c.subject; })) << "j does nothing after the links";
    key("k");
    EXPECT_TRUE(waitFor([&] { return openSubject() == c.subject; })) << "k does nothing after the links";
    saveStep(++n, std::string(c.html ? "html" : "plain") + " links: Escape and the list's keys");
  }
}

// A new message by the keyboard alone, through every control of its card
// in order: To, Cc / Bcc, Subject, the body (Tab leaves it, typing no
// tab), then the bottom bar. The paperclip's key opens the chooser, twice;
// a chip's remove button takes one file off again and hands the keyboard
// to the chip left; the follow-up menu opens, chooses and gives the
// keyboard back to its button; Send's key sends the one file.
TEST_F(KeyboardJourney, ANewMessageAttachesRemovesAndSendsByKeys) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")});
  const auto notes = home().home() / "notes.txt";
  const auto plan = home().home() / "plan.txt";
  std::ofstream(notes) << "Twelve chairs, two tables.";
  std::ofstream(plan) << "Doors at seven.";
  model().setUndoSendDelay(0);

  key("c");
  ASSERT_TRUE(waitFor([&] { return composer() != nullptr && focusedName() == "toField"; })) << focusedName();
  type("bob@example.org");
  EXPECT_EQ(keyTo("Tab", "ccBccButton", 1), std::vector<std::string>{"ccBccButton"}) << "Cc / Bcc is not after To";
  EXPECT_EQ(keyTo("Tab", "subjectField", 1), std::vector<std::string>{"subjectField"});
  type("Two files, then one");
  EXPECT_EQ(keyTo("Tab", "messageTextArea", 1), std::vector<std::string>{"messageTextArea"});
  type("Here it is.");
  int n = 40;
  saveStep(++n, "composer: typed");

  // Out of the body and along the bar to its last control, in the order
  // the bar shows them.
  const std::vector<std::string> bar = keyTo("Tab", "discardButton");
  EXPECT_EQ(composer()->body().indexOf(QLatin1Char('\t')), -1) << "Tab typed into the body";
  const std::vector<std::string> inOrder = {"sendButton",   "laterMenu",  "writeToggle",     "attachButton",
                                            "snippetMenu",  "followUpMenu", "boldButton",    "italicButton",
                                            "underlineButton", "linkButton", "listButton",   "discardButton"};
  auto at = bar.begin();
  for (const auto& name : inOrder) {
    at = std::find(at, bar.end(), name);
    EXPECT_NE(at, bar.end()) << name << " is not reached in its place:" << joined(bar);
    if (at == bar.end()) break;
  }
  saveStep(++n, "composer: the bar's last control");

  // The follow-up menu by its keys.
  keyTo("shift+Tab", "followUpMenu");
  key("space");
  QQuickItem* menuItems = item(QStringLiteral("followUpMenuItems"), 3s);
  ASSERT_TRUE(waitFor([&] { return focusedItem() && focusedItem() != item(QStringLiteral("followUpMenu"), 0s); }, 3s))
      << "the menu did not take the keyboard";
  Q_UNUSED(menuItems);
  key("Down");
  key("Return");
  EXPECT_TRUE(waitFor([&] { return !composer()->followUpName().isEmpty(); }, 3s)) << "Down and Return chose nothing";
  EXPECT_TRUE(waitFor([&] { return focusedName() == "followUpMenu"; }, 3s))
      << "the keyboard did not come back to the menu's button: " << focusedName();
  saveStep(++n, "composer: a follow-up chosen by keys");

  // Two files through the chooser, by Return and by Space on the paperclip.
  keyTo("shift+Tab", "attachButton");
  struct Pick {
    const char* keys;
    std::filesystem::path file;
  };
  const Pick picks[] = {{"Return", notes}, {"space", plan}};
  for (const auto& pick : picks) {
    SCOPED_TRACE(pick.keys);
    key(pick.keys);
    ASSERT_TRUE(chooser()) << "no chooser showed";
    type(pick.file.string());
    key("Return");
    ASSERT_TRUE(waitFor([&] { return composer()->attachmentCount() == (&pick == picks ? 1 : 2); }))
        << "nothing attached";
    ASSERT_TRUE(waitFor([&] { return window()->isActive() && focusedName() == "attachButton"; }))
        << "the keyboard did not come back to the paperclip: " << focusedName();
  }
  saveStep(++n, "composer: two files");

  // Back to the chips: the last one's remove button comes first.
  keyTo("shift+Tab", "removeAttachment");
  key("Return");
  ASSERT_TRUE(waitFor([&] { return composer()->attachmentCount() == 1; })) << "Return removed nothing";
  EXPECT_EQ(composer()->draft().attachments.front().filename, "notes.txt");
  EXPECT_TRUE(waitFor([&] { return focusedName() == "removeAttachment"; }, 3s))
      << "the keyboard did not go to the chip left: " << focusedName();
  saveStep(++n, "composer: one removed");

  keyTo("Tab", "sendButton");
  key("Return");
  ASSERT_TRUE(waitFor([&] { return !smtp().received().empty(); }, 30s)) << "not sent";
  const std::string data = smtp().received().front().data;
  EXPECT_NE(data.find("filename=notes.txt"), std::string::npos) << data;
  EXPECT_EQ(data.find("plan.txt"), std::string::npos) << "the removed file went out";
  EXPECT_NE(data.find("Subject: Two files, then one"), std::string::npos) << data;
  EXPECT_NE(data.find("Here it is."), std::string::npos) << data;
}

// Where the keyboard is in the list shows by its selection alone: after
// j, a bulk selection and triage no ring is drawn round the table, a
// header or another row. Tab from the list goes into the selected row's
// buttons, not those of the row under the pointer; they show while they
// have the keyboard, and j hands it back to the table.
TEST_F(KeyboardJourney, TheListShowsTheKeyboardByItsSelection) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday"),
         message(2, "Ben Ode <ben@example.com>", "Flight details"),
         message(3, "Chloe Park <chloe@example.com>", "Quarterly report")});
  click(tableRow("Flight details"));
  ASSERT_TRUE(waitFor([&] { return openSubject() == "Flight details" && inList(); }));
  // The pointer rests on another row.
  hover(tableRow("Quarterly report"));
  // The subject of the conversation row that holds the item; "" outside a row.
  auto rowOf = [&](QQuickItem* inner) -> std::string {
    for (QQuickItem* up = inner; up; up = up->parentItem()) {
      if (!up->inherits("QQuickSwipeDelegate")) continue;
      for (const char* subject : {"Lunch on Friday", "Flight details", "Quarterly report"})
        if (tableRow(subject) == up) return subject;
      return "another row";
    }
    return "";
  };
  struct Step {
    const char* keys;
    const char* name;
    std::function<bool()> done;
  };
  const Step steps[] = {
      {"j", "j: the next row is selected, no ring", [&] { return openSubject() == "Lunch on Friday" && inList(); }},
      {"k", "k: back", [&] { return openSubject() == "Flight details" && inList(); }},
      {"Tab", "Tab goes into the selected row's buttons",
       [&] { return withinList() && !inList() && rowOf(focusedItem()) == "Flight details"; }},
      {"j", "j from a button: the table takes the keyboard back",
       [&] { return openSubject() == "Lunch on Friday" && inList(); }},
  };
  int n = 60;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    key(step.keys);
    EXPECT_TRUE(waitFor(step.done, 5s)) << "after " << step.keys << " the keyboard is on " << focusedName() << " in "
                                        << rowOf(focusedItem());
    std::string unseen;
    EXPECT_TRUE(waitFor([&] { return (unseen = focusUnseen()).empty(); }, 2s)) << unseen;
    saveStep(++n, "list: " + std::string(step.name));
  }

  // Two selected: the bulk view, and still no ring round the table.
  click(tableRow("Quarterly report"), std::nullopt, "ctrl");
  ASSERT_TRUE(waitFor([&] { return model().selectedIDs().size() == 2; }));
  key("Escape");
  waitFor([&] { return inList(); }, 2s);
  key("shift+Down");
  std::string unseen;
  EXPECT_TRUE(waitFor([&] { return inList() && (unseen = focusUnseen()).empty(); }, 2s)) << unseen;
  saveStep(++n, "list: a bulk selection");
}

// The Menu key and Shift+F10 open the selected row's context menu at that
// row, wherever the pointer is; Escape closes it and the list's keys work.
TEST_F(KeyboardJourney, TheRowMenuOpensByItsKeys) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday"),
         message(2, "Ben Ode <ben@example.com>", "Flight details"),
         message(3, "Chloe Park <chloe@example.com>", "Quarterly report")});
  click(tableRow("Flight details"));
  ASSERT_TRUE(waitFor([&] { return openSubject() == "Flight details" && inList(); }));
  hover(item(QStringLiteral("sidebarFooter")));
  int n = 80;
  for (const char* keys : {"Menu", "shift+F10"}) {
    SCOPED_TRACE(keys);
    key("k");
    key("j");
    ASSERT_TRUE(waitFor([&] { return inList(); }));
    const std::string selected = openSubject();
    key(keys);
    // The open menu's drawn box; null while none is open.
    auto menuBox = [&]() -> QQuickItem* {
      QObject* menu = window()->findChild<QObject*>(QStringLiteral("rowContextMenu"));
      return menu && menu->property("opened").toBool() ? menu->property("contentItem").value<QQuickItem*>() : nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return menuBox() != nullptr; }, 3s)) << keys << " opened no menu";
    QQuickItem* row = tableRow(selected);
    ASSERT_TRUE(row);
    const QRectF at = row->mapRectToScene(row->boundingRect());
    const QRectF box = menuBox()->mapRectToScene(menuBox()->boundingRect());
    EXPECT_TRUE(box.top() <= at.bottom() && box.bottom() >= at.top())
        << "the menu opened at " << box.top() << "-" << box.bottom() << ", away from the row at " << at.top() << "-"
        << at.bottom();
    saveStep(++n, std::string("row menu by ") + keys);
    key("Escape");
    EXPECT_TRUE(waitFor([&] { return !menuBox() && inList(); }, 3s)) << "Escape left the keyboard on " << focusedName();
  }
  key("j");
  EXPECT_TRUE(waitFor([&] { return openSubject() != "Flight details"; })) << "the list's keys do nothing after the menu";
}

}  // namespace
}  // namespace quillmere::testing
