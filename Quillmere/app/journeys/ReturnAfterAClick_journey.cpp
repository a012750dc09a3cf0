// Return stays the sheet's default button after a click on a control that
// takes no text: the Add Account sheet's service tiles and the New Folder
// sheet's colour swatches. A click on one leaves the keyboard in the
// sheet's field, so Return still runs Continue or Create; one reached by
// Tab is chosen by Space.
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>
#include <string>

#include "app/journeys/Journey.h"
#include "models/setup/SetupFlow.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class ReturnAfterAClickJourney : public Journey {
 protected:
  // The shown window that holds an item of that name (the Add Account
  // sheet is a window of its own), waiting for it; null when none does.
  static QQuickWindow* windowWith(const QString& name, std::chrono::milliseconds limit = 10s) {
    QQuickWindow* found = nullptr;
    waitFor([&] {
      for (QWindow* shown : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(shown);
        if (quick && quick->isVisible() && itemIn(quick, name)) return (found = quick) != nullptr;
      }
      return false;
    }, limit);
    return found;
  }
  static QQuickItem* itemIn(QQuickWindow* window, const QString& name) {
    return findVisible(window->contentItem(), [&](QQuickItem* part) { return part->objectName() == name; });
  }
  // The item named `name` inside `at`.
  static QQuickItem* inside(QQuickItem* at, const char* name) {
    return at ? findVisible(at, [name](QQuickItem* part) { return part->objectName() == QLatin1String(name); })
              : nullptr;
  }
  static std::string nameOf(QQuickItem* item) {
    return item ? item->objectName().toStdString() : "(nothing)";
  }
};

TEST_F(ReturnAfterAClickJourney, ContinueAndCreateAfterATileOrASwatch) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")});
  struct Sheet {
    const char* name;
    const char* heading;  // whose plus opens the sheet
    const char* field;
    const char* text;
    const char* prefix;  // of the controls that take no text
    std::function<bool(QQuickItem*)> chosen;
    const char* clicked;
    std::function<bool()> done;  // what Return runs
    bool closes;                 // by Escape, after it
  } sheets[] = {
      {"New Folder", "foldersHeading", "folderSheetName", "Receipts", "swatch-",
       [](QQuickItem* swatch) { return swatch->property("isChosen").toBool(); }, "swatch-none",
       [&] {
         for (const auto& folder : model().userFolders())
           if (folder.name() == "Receipts") return true;
         return false;
       },
       false},
      {"Add Account", "accountsHeading", "addressField", "bob@example.com", "tile-",
       [](QQuickItem* tile) { return tile->property("isSelected").toBool(); }, "tile-imap",
       [&] {
         QQuickWindow* sheet = windowWith(QStringLiteral("onboardingView"), 0s);
         QQuickItem* wizard = sheet ? itemIn(sheet, QStringLiteral("onboardingView")) : nullptr;
         auto* setup = wizard ? qvariant_cast<SetupFlow*>(wizard->property("flow")) : nullptr;
         return setup && (setup->isDiscovering() || setup->step() != SetupFlow::Step::address);
       },
       true},
  };
  for (const auto& sheet : sheets) {
    SCOPED_TRACE(sheet.name);
    click(inside(item(QString::fromLatin1(sheet.heading)), "headingPlus"));
    QQuickWindow* shown = windowWith(QString::fromLatin1(sheet.field));
    ASSERT_TRUE(shown) << "the sheet did not open";
    shown->requestActivate();
    QQuickItem* field = itemIn(shown, QString::fromLatin1(sheet.field));
    auto focused = [&] { return shown->activeFocusItem(); };
    ASSERT_TRUE(waitFor([&] { return shown->isActive() && focused() == field; }, 3s))
        << "the field has no keyboard: " << nameOf(focused());
    type(sheet.text);

    // Tab reaches a control not chosen yet; Space chooses it.
    QQuickItem* tabbed = nullptr;
    for (int stop = 0; stop < 20 && !tabbed; ++stop) {
      key("Tab");
      QQuickItem* now = focused();
      if (now && now->objectName().startsWith(QLatin1String(sheet.prefix)) && !sheet.chosen(now)) tabbed = now;
    }
    ASSERT_TRUE(tabbed) << "Tab reached no " << sheet.prefix << " control";
    key("space");
    EXPECT_TRUE(waitFor([&] { return sheet.chosen(tabbed); }, 2s)) << "Space did not choose it";
    EXPECT_EQ(focused(), tabbed) << "Space moved the keyboard";

    // A click on another one chooses it and gives the field the keyboard back.
    QQuickItem* other = itemIn(shown, QString::fromLatin1(sheet.clicked));
    ASSERT_TRUE(other);
    click(other);
    EXPECT_TRUE(waitFor([&] { return sheet.chosen(other); }, 2s)) << "the click did not choose it";
    EXPECT_TRUE(waitFor([&] { return focused() == field; }, 2s)) << "the keyboard is on " << nameOf(focused());
    key("Return");
    EXPECT_TRUE(waitFor(sheet.done, 5s)) << "Return did not run the sheet's button; the keyboard is on "
                                         << nameOf(focused());
    if (sheet.closes) key("Escape");
    waitFor([&] { return !windowWith(QString::fromLatin1(sheet.field), 0s); }, 3s);
    window()->requestActivate();
    waitFor([&] { return window()->isActive(); }, 3s);
  }
}

}  // namespace
}  // namespace quillmere::testing
