// A new message's menus, panels, pickers and dialogs (EveryDialog.h), each
// closed with the message still open; then it is thrown away and the list
// has the keyboard again.
#include <QApplication>
#include <QFileDialog>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/journeys/EveryDialog.h"
#include "models/testing/ScriptedGeneration.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(EveryDialogJourney, NewMessage) {
  auto writer = std::make_shared<ScriptedGeneration>();
  startWithMail([&](Account& alice, AppModel::Options& options) {
    // A second address to send from: the From menu's choice.
    alice.aliases = {"alice.work@example.com"};
    // A writer that can run: its bar offers the ways to change a text.
    options.textGeneration = writer;
  });
  click(tableRow("The notes"));
  ASSERT_TRUE(waitFor([&] { return openSubject() == "The notes"; }));

  auto chooser = [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; };
  // The window narrowed, as a person drags its edge, until the bottom bar
  // has room for the formatting menu but not for the row of buttons; and
  // its width back.
  const QSize wide = window()->size();
  auto narrowToTheFormattingMenu = [&, this] {
    auto form = [&] {
      QQuickItem* formatting = item(QStringLiteral("formattingBar"), 0s);
      return formatting ? formatting->property("form").toInt() : -1;
    };
    const int narrowest = std::max(window()->minimumWidth(), 500);
    for (int width = window()->width() - 20; form() != 1 && width >= narrowest; width -= 20) {
      window()->resize(width, window()->height());
      waitFor([&] { return window()->width() == width; }, 2s);
      waitFor([] { return false; }, 50ms);
    }
  };
  auto widen = [&, this] {
    window()->resize(wide);
    waitFor([&] { return window()->size() == wide; }, 2s);
  };
  // The menu bar's Format menu with the keyboard in the message's body,
  // where its submenus apply.
  auto formatMenu = [this] {
    click(item(QStringLiteral("composerBody")));
    click(menuBarItem(QStringLiteral("Format")));
  };
  const std::vector<Step> steps = {
      {"later menu",
       [&, this] {
         key("c");
         waitFor([&] { return composer() != nullptr; });
         click(item(QStringLiteral("laterMenu"), 10s));
       },
       showing("laterMenuItems")},
      {"send-time panel",
       [&, this] {
         click(item(QStringLiteral("laterMenu")));
         waitFor(showing("laterMenuItems"));
         click(item(QStringLiteral("chooseSendTime")));
       },
       showing("schedulePopup")},
      {"snippet menu", clicking("snippetMenu"), showing("snippetMenuItems")},
      {"follow-up menu", clicking("followUpMenu"), showing("followUpMenuItems")},
      {"link dialog", clicking("linkButton"), showing("linkDialogField")},
      {"file chooser", clicking("attachButton"), chooser},
      {"From menu", clicking("fromPicker"), showing("fromMenu")},
      {"Format's Font submenu", openingSubmenu(formatMenu), submenuOpen, nullptr, menuOpen},
      {"Format's Text submenu", openingSubmenu(formatMenu, 1), submenuOpen, nullptr, menuOpen},
      {"writer's More ways menu",
       [&, this] {
         if (ComposerView* open = composer()) open->setBody(QStringLiteral("Thanks for the notes."));
         // It shows as the text comes, and the row makes room for it.
         click(settled(item(QStringLiteral("aiMoreWaysMenu"), 10s)));
       },
       showing("aiChangeOptions")},
      {"compact formatting menu",
       [&, this] {
         narrowToTheFormattingMenu();
         click(item(QStringLiteral("formattingMenu")));
       },
       showing("formattingMenuItems"),
       [&, this] {
         key("Escape");
         widen();
       }},
      {"discard dialog",
       [&, this] {
         if (ComposerView* open = composer()) open->setBody(QStringLiteral("Something worth keeping"));
         // The bar lays itself out again after the window's width came back.
         click(settled(item(QStringLiteral("discardButton"))));
       },
       showing("discardDialog")},
  };
  ASSERT_NO_FATAL_FAILURE(openEach(steps, [this]() -> std::string {
    if (!composer()) return "the Escape that closed it threw the message away";
    if (!waitFor([&] { return window()->isActive(); }, 5s)) return "the main window never got the keyboard back";
    return "";
  }));

  // The message kept, thrown away as a person would: Discard, then confirmed.
  click(item(QStringLiteral("discardButton")));
  ASSERT_TRUE(waitFor(showing("discardDialog")));
  click(item(QStringLiteral("discardConfirm")));
  ASSERT_TRUE(waitFor([&] { return composer() == nullptr; }));
  EXPECT_EQ(listAnswers(), "") << "after the composer";
}

}  // namespace
}  // namespace quillmere::testing
