// The settings window's panes, pickers, menus, sheets and dialogs
// (EveryDialog.h), each closed with the keyboard staying in the window;
// then Escape closes the window and the list has the keyboard again.
#include <QApplication>
#include <QColorDialog>

#include <string>
#include <vector>

#include "app/journeys/EveryDialog.h"
#include "models/settings/SettingsPane.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

bool colourPanelShown() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (qobject_cast<QColorDialog*>(widget) && widget->isVisible()) return true;
  return false;
}

TEST_F(EveryDialogJourney, SettingsWindow) {
  startWithMail();
  click(tableRow("The notes"));
  ASSERT_TRUE(waitFor([&] { return openSubject() == "The notes" && inList(); }));
  key("ctrl+comma");
  QWindow* settings = nullptr;
  ASSERT_TRUE(waitFor([&] { return (settings = windowTitled(QStringLiteral("Settings"))) && settings->isActive(); }))
      << "Ctrl+, did not open the settings window with the keyboard in it";

  // Each pane, chosen by its tab.
  auto tab = [&](const QString& title) {
    return itemIn(settings, [&](QQuickItem* candidate) {
      return candidate->objectName() == QStringLiteral("settingsTab-") + title;
    });
  };
  for (const QVariant& pane : SettingsTabs::tabs()) {
    const QString title = pane.toMap().value(QStringLiteral("title")).toString();
    SCOPED_TRACE(title.toStdString());
    QQuickItem* button = tab(title);
    ASSERT_TRUE(button);
    click(button);
    EXPECT_TRUE(waitFor([&] { return button->property("isSelected").toBool(); })) << "the tab did not choose its pane";
  }

  // What the panes open over themselves.
  auto choose = [&](const char* name) {
    click(tab(SettingsTabs::tabs()
                  .at(SettingsTabs::indexOf(QString::fromLatin1(name)))
                  .toMap()
                  .value(QStringLiteral("title"))
                  .toString()));
  };
  // The control of that name on the pane, scrolled into view and clicked.
  auto clickOn = [&, this](const char* pane, const char* name) {
    choose(pane);
    QQuickItem* control = namedIn(settings, name);
    reveal(control);
    click(control);
  };
  // A picker's list, opened by a click on the picker (of a row, or itself).
  auto clickPicker = [&, this](const char* name) {
    QQuickItem* picker = namedIn(settings, name);
    if (picker && !picker->inherits("QQuickComboBox"))
      picker = findVisible(picker, [](QQuickItem* part) { return part->inherits("QQuickComboBox"); });
    reveal(picker);
    click(picker);
  };
  auto picking = [&](const char* pane, const char* name) {
    return [&, pane, name] {
      choose(pane);
      clickPicker(name);
    };
  };
  auto itsList = [&](const char* name) { return [&, name] { return pickerOpen(name, settings); }; };
  // The rule editor's pickers, in the editor opened by Add Rule unless open.
  auto ruleEditor = showing("ruleEditor");
  auto openRuleEditor = [&] {
    if (ruleEditor()) return;
    clickOn("rules", "addRuleButton");
    waitFor(ruleEditor);
  };
  auto pickingInRule = [&](const char* name) {
    return [&, name] {
      openRuleEditor();
      clickPicker(name);
    };
  };
  const std::vector<Step> steps = {
      // General.
      {"appearance picker", picking("general", "appearancePicker"), itsList("appearancePicker")},
      {"inbox split picker", picking("general", "inboxSplitPicker"), itsList("inboxSplitPicker")},
      {"mark-read picker", picking("general", "markReadPicker"), itsList("markReadPicker")},
      {"density picker", picking("general", "densityPicker"), itsList("densityPicker")},
      {"send-from picker", picking("general", "accountPicker"), itsList("accountPicker")},
      {"undo-send picker", picking("general", "undoSendPicker"), itsList("undoSendPicker")},
      {"accent colour panel", [&] { clickOn("general", "customAccentButton"); }, colourPanelShown},
      // AI and Agents.
      {"AI engine picker", picking("ai", "enginePicker"), itsList("enginePicker")},
      {"agent menu", [&] { clickOn("agents", "agentMenuButton"); }, showing("agentMenu")},
      // Rules: the editor, and its pickers over it.
      {"rule editor", [&] { clickOn("rules", "addRuleButton"); }, ruleEditor},
      {"rule's account picker", pickingInRule("ruleAccount"), itsList("ruleAccount"), nullptr, ruleEditor},
      {"rule's all-or-any picker", pickingInRule("ruleMatchesAll"), itsList("ruleMatchesAll"), nullptr, ruleEditor},
      {"condition's field picker", pickingInRule("conditionField"), itsList("conditionField"), nullptr, ruleEditor},
      {"condition's match picker", pickingInRule("conditionMatch"), itsList("conditionMatch"), nullptr, ruleEditor},
      // The folder picker shows once "Move to folder" is on.
      {"rule's folder picker",
       [&, this] {
         openRuleEditor();
         if (!namedIn(settings, "ruleFolder")) {
           QQuickItem* move = inside(namedIn(settings, "ruleAction4"), "switch");
           reveal(move);
           click(move);
           waitFor([&] { return namedIn(settings, "ruleFolder") != nullptr; });
         }
         clickPicker("ruleFolder");
       },
       itsList("ruleFolder"), nullptr, ruleEditor},
      // Accounts: the removal's confirmation, below the fold of the form.
      {"remove account dialog", [&] { clickOn("accounts", "removeAccountButton"); }, showing("removeAccountDialog")},
      // The wheel over a short signature moves the form, as over any field.
      {"remove account dialog, by the wheel over the signature",
       [&, this] {
         choose("accounts");
         QQuickItem* signature = namedIn(settings, "signatureEditor");
         ASSERT_TRUE(signature);
         reveal(signature);
         QQuickItem* form = signature->parentItem();
         while (form && !(form->inherits("QQuickFlickable") &&
                          form->property("contentHeight").toReal() > form->height() + 1))
           form = form->parentItem();
         ASSERT_TRUE(form);
         const double before = form->property("contentY").toDouble();
         const bool atTop = before <= form->property("originY").toDouble() + 1;
         wheel(signature, atTop ? 2 : -2);
         ASSERT_TRUE(waitFor([&] { return form->property("contentY").toDouble() != before; }, 2s))
             << "the wheel over the signature did not move the form";
         clickOn("accounts", "removeAccountButton");
       },
       showing("removeAccountDialog")},
      // The same by the keyboard alone, from the form's first field: Tab
      // goes through the signature and brings each field into view.
      {"remove account dialog, by Tab",
       [&, this] {
         choose("accounts");
         QQuickItem* button = namedIn(settings, "removeAccountButton");
         auto* quick = qobject_cast<QQuickWindow*>(settings);
         click(namedIn(settings, "labelField"));
         for (int tabs = 0; tabs < 30 && quick->activeFocusItem() != button; ++tabs) key("Tab");
         ASSERT_EQ(quick->activeFocusItem(), button) << "Tab never reached Remove Account";
         const QRectF at = button->mapRectToScene(button->boundingRect());
         ASSERT_TRUE(QRectF(QPointF(0, 0), settings->size()).contains(at)) << "Remove Account has the keyboard out of view";
         key("space");
       },
       showing("removeAccountDialog")},
  };
  ASSERT_NO_FATAL_FAILURE(openEach(steps, [&]() -> std::string {
    if (!windowTitled(QStringLiteral("Settings"))) return "the Escape that closed it closed the settings window";
    if (!waitFor([&] { return settings->isActive(); }, 5s)) return "the settings window never got the keyboard back";
    return "";
  }));

  // Escape closes the window; the keyboard is back in the list it came from.
  key("Escape");
  ASSERT_TRUE(waitFor([&] { return !windowTitled(QStringLiteral("Settings")); })) << "Escape left the settings open";
  EXPECT_TRUE(waitFor([&] { return window()->isActive() && inList(); })) << "the list did not get the keyboard back";
  EXPECT_EQ(listAnswers(), "");
}

}  // namespace
}  // namespace quillmere::testing
