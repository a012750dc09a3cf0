// The keyboard alone, through the list, the reader, a reply, the palette
// and back. After every key the item with the keyboard is one the person
// can see has it (a field's caret, or the focus ring drawn around it), Tab
// and Shift+Tab go round the whole window back to the list, Escape always
// brings the keyboard back to the list, and the list's keys work there.
// Each step's window is saved (journey-screens/KeyboardJourney/).
#include <QDir>
#include <QImage>
#include <QQuickItem>

#include <cstdlib>
#include <functional>

#include "app/journeys/Journey.h"
#include "models/composer/ComposerHost.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class KeyboardJourney : public Journey {
 protected:
  static bool isField(const QQuickItem* item) {
    const QVariant readOnly = item ? item->property("readOnly") : QVariant();
    return readOnly.isValid() && !readOnly.toBool();
  }
  // The conversation table itself has the keyboard.
  bool inList() const { return focusedItem() && focusedItem()->objectName() == QLatin1String("threadTable"); }
  // The table or one of its rows' buttons has it: the list's keys work there.
  bool withinList() const {
    for (QQuickItem* up = focusedItem(); up; up = up->parentItem())
      if (up->objectName() == QLatin1String("threadTable")) return true;
    return false;
  }
  std::string openSubject() const { return model().openThread() ? model().openThread()->subject : ""; }
  bool replying() const { return ComposerHost::of(&model())->composer() != nullptr; }

  // Why the person can't see where the keyboard is; empty when they can.
  std::string focusUnseen() const {
    QQuickItem* focused = focusedItem();
    if (!focused) return "nothing has the keyboard";
    const std::string name = focused->objectName().isEmpty() ? focused->metaObject()->className()
                                                             : focused->objectName().toStdString();
    if (!focused->isVisible() || focused->width() <= 0 || focused->height() <= 0)
      return name + " has the keyboard and is not on screen";
    if (isField(focused)) return "";
    QQuickItem* ring = item(QStringLiteral("focusRingShape"), 1s);
    if (!ring) return name + " has the keyboard and no ring shows";
    const QRectF around = ring->mapRectToScene(ring->boundingRect());
    const QRectF target = focused->mapRectToScene(focused->boundingRect()).intersected(QRectF(QPointF(), window()->size()));
    if (!around.adjusted(-1, -1, 1, 1).contains(target)) return name + " has the keyboard and the ring is elsewhere";
    // Drawn, not only laid out: the ring's colour is on the screen at its top edge.
    const QImage shot = window()->grabWindow();
    const qreal ratio = shot.devicePixelRatio();
    const QColor drawn = shot.pixelColor(QPoint(int(around.center().x() * ratio), int((around.top() + 1) * ratio)));
    const QColor accent = ring->parentItem()->property("ringColor").value<QColor>();
    if (std::abs(drawn.red() - accent.red()) + std::abs(drawn.green() - accent.green()) +
            std::abs(drawn.blue() - accent.blue()) > 60)
      return name + " has the keyboard and its ring is not drawn";
    return "";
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

}  // namespace
}  // namespace quillmere::testing
