// The Rules pane and its editor sheet over a model with its own database:
// what reaches the stored rules, the run's result line, when the run is
// offered, and the editor's completeness, toggles and folder list.
#include "models/settings/RulesSettingsModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "models/testing/AppModelFixture.h"
#include "store/Store.h"

namespace quillmere {
namespace {

using Action = MailRule::Action;
using testing::AppModelFixture;

// One condition, subject contains the word, keeps these rules small; a test that needs other
// effects passes its own actions, as the run test does with star and markRead.
MailRule subjectRule(const std::string& name, const std::string& word, std::vector<Action> actions = {Action::archive}) {
  return MailRule::make(
      name, {MailRule::Condition::make(MailRule::Field::subject, MailRule::Match::contains, word)}, std::move(actions));
}

// The pane takes rule ids as text, so the tests pass the id in the same uuidString form.
QString idOf(const MailRule& rule) { return QString::fromStdString(rule.id.uuidString()); }

// Keeps the list's order, so comparing the result checks the order of the rules as well as which
// ones are there.
std::vector<std::string> names(const std::vector<MailRule>& rules) {
  std::vector<std::string> out;
  for (const auto& rule : rules) out.push_back(rule.name);
  return out;
}

class RulesSettingsTest : public AppModelFixture {
 protected:
  void SetUp() override {
    // The base goes first: the pane must be given the model that the fixture has set up.
    AppModelFixture::SetUp();
    pane.setApp(model.get());
  }
  // Rules already stored, as the model would have loaded them.
  void given(std::vector<MailRule> rules) {
    // The store is written before the list is moved into the model; the other way round it would
    // be handed a moved-from vector.
    store().saveRules(rules);
    model->setRules(std::move(rules));
  }

  // A member of the derived class, so it is destroyed before the members of the base fixture.
  RulesSettingsModel pane;
};

TEST_F(RulesSettingsTest, EveryChangeReplacesTheModelsListAndTheStoredOneInOrder) {
  auto first = subjectRule("First", "invoice");
  auto second = subjectRule("", "receipt");
  given({first, second});
  ASSERT_EQ(pane.rows().size(), 2);
  EXPECT_EQ(pane.rows()[1].toMap()["title"].toString(), "Untitled rule");

  // The switch: the same order, the new state, stored at once.
  pane.setRuleEnabled(idOf(first), false);
  ASSERT_EQ(store().rules().size(), 2u);
  EXPECT_FALSE(store().rules()[0].isEnabled);
  // Compares whole rules, not just the switch, so the model and the store may not drift apart in
  // any field that the comparison covers.
  EXPECT_EQ(store().rules(), model->rules());

  // Editing the first rule keeps it first; cancelling changes nothing.
  pane.edit(idOf(first));
  ASSERT_TRUE(pane.editor());
  // An existing rule is confirmed with "Save" and a new one with "Add Rule", which is how the view
  // can tell the two uses of the same editor apart.
  EXPECT_EQ(pane.editor()->confirmTitle(), "Save");
  pane.editor()->setName("Renamed");
  pane.editor()->confirm();
  // Confirming ends the sheet: the pane has no editor afterwards, so a pointer taken from it
  // earlier must not be relied on. Cancelling does the same below.
  EXPECT_FALSE(pane.editor());
  EXPECT_EQ(names(store().rules()), (std::vector<std::string>{"Renamed", ""}));
  pane.edit(idOf(second));
  pane.editor()->setName("Not kept");
  pane.editor()->cancel();
  EXPECT_FALSE(pane.editor());
  EXPECT_EQ(names(store().rules()), (std::vector<std::string>{"Renamed", ""}));

  // A new rule goes last, once a value makes it complete.
  pane.addRule();
  RuleEditorModel* editor = pane.editor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->confirmTitle(), "Add Rule");
  editor->confirm();  // not complete yet: nothing happens
  // Compares pointers: a refused confirm leaves the very same editor open, with what was typed so
  // far, instead of closing or replacing it.
  EXPECT_EQ(pane.editor(), editor);
  // A new rule starts with one condition and the archive action, so filling in condition 0 is
  // enough to complete it.
  editor->setConditionValue(0, "news.example.com");
  editor->confirm();
  auto stored = store().rules();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[2].conditions[0].value, "news.example.com");
  EXPECT_EQ(stored[2].actions, std::vector<Action>{Action::archive});
  // The account was not touched, so the rule is stored without one and is not tied to a single
  // account.
  EXPECT_FALSE(stored[2].accountID);

  // Deleting takes the rule out of both lists; the gap closes.
  pane.remove(idOf(second));
  EXPECT_EQ(names(store().rules()), (std::vector<std::string>{"Renamed", ""}));
  // The copy taken before the removal still has three entries, so its index 2 is the rule that now
  // stands at index 1.
  EXPECT_EQ(store().rules()[1].id, stored[2].id);
  EXPECT_EQ(store().rules(), model->rules());
}

TEST_F(RulesSettingsTest, TheResultLineWritesPlainDigitsAndTheSingularForOne) {
  // The cases from 1000 up would fail if the count were written with a locale's grouping, such as
  // "1,000".
  const std::pair<int, const char*> cases[] = {
      {0, "Nothing in the inbox matched."},
      {1, "Sorted 1 message."},
      {12, "Sorted 12 messages."},
      {1000, "Sorted 1000 messages."},
      {123456, "Sorted 123456 messages."},
  };
  for (const auto& [count, text] : cases) EXPECT_EQ(RulesSettingsModel::applyResultText(count), text) << count;
}

TEST_F(RulesSettingsTest, ARunCountsEachMessageOnceAndItsLineOutlivesTheRules) {
  // This subject holds the words of both rules and the other subject holds neither. A total of
  // matches could reach 2 for the one message, while the line must say 1.
  message(inbox, "t1", {.subject = "Weekly newsletter"});
  message(inbox, "t2", {.subject = "Hello"});
  given({subjectRule("A", "newsletter", {Action::star}), subjectRule("B", "weekly", {Action::markRead})});
  QSignalSpy result(&pane, &RulesSettingsModel::applyResultChanged);
  pane.applyToInbox();
  EXPECT_EQ(pane.applyResult(), "Sorted 1 message.");
  // One run gives one signal, however many rules took part in it.
  EXPECT_EQ(result.count(), 1);

  // Index 0 is looked up anew for each call, because the first removal moves the second rule to
  // the front. The id is passed as a text of its own, so it does not depend on the list that the
  // call changes.
  pane.remove(idOf(model->rules()[0]));
  pane.remove(idOf(model->rules()[0]));
  EXPECT_TRUE(pane.isEmpty());
  // The line tells of a run that has taken place, so emptying the list of rules must not clear or
  // recount it.
  EXPECT_EQ(pane.applyResult(), "Sorted 1 message.");
}

TEST_F(RulesSettingsTest, TheRunIsOfferedOnlyWithAnEnabledRuleOutsideDemoMode) {
  EXPECT_TRUE(pane.isEmpty());
  EXPECT_FALSE(pane.canApply());
  auto rule = subjectRule("A", "x");
  rule.isEnabled = false;
  given({rule});
  EXPECT_FALSE(pane.canApply());
  // Attached after the disabled rule is in place, so the count below covers just the switch from
  // not offered to offered.
  QSignalSpy offered(&pane, &RulesSettingsModel::canApplyChanged);
  pane.setRuleEnabled(idOf(rule), true);
  EXPECT_TRUE(pane.canApply());
  EXPECT_EQ(offered.count(), 1);

  model->startDemo();
  // The list is set again after the demo starts, so an enabled rule is present and the refusal
  // must come from demo mode, not from a lack of rules.
  model->setRules({subjectRule("A", "x")});
  EXPECT_FALSE(pane.canApply());
}

TEST_F(RulesSettingsTest, AFailingStoreKeepsTheChangeInTheModel) {
  given({subjectRule("A", "x")});
  // Without its table, the next save of the rules fails inside the database. The pane has to
  // survive that, and the user's choice must still hold in the running model.
  store().writer().write([](sql::Connection& c) { c.run("DROP TABLE rule"); });
  pane.setRuleEnabled(idOf(model->rules()[0]), false);
  // Stops the test here if the list was lost, since the next line reads its first entry.
  ASSERT_EQ(model->rules().size(), 1u);
  EXPECT_FALSE(model->rules()[0].isEnabled);
}

// ---- The editor ----

TEST(RuleEditorRules, ARuleIsCompleteWithAnActionAValueAndAFolderWhenMoving) {
  // Field and match are the same for all cases, so a difference in the outcome can come from the
  // value text, the actions or the folder.
  auto condition = [](std::string value) {
    return MailRule::Condition::make(MailRule::Field::from, MailRule::Match::contains, std::move(value));
  };
  struct Case {
    const char* what;
    std::vector<std::string> values;
    std::vector<Action> actions;
    std::string folder;
    bool complete;
  };
  // Spaces and tabs are ignored when a value is judged but a line break is not, one filled
  // condition among several is enough, and the folder matters when moveToFolder is among the
  // actions, even beside another action.
  const Case cases[] = {
      {"new rule", {""}, {Action::archive}, "", false},
      {"spaces and tabs only", {" \t "}, {Action::archive}, "", false},
      {"a line break is text", {"\n"}, {Action::archive}, "", true},
      {"a value", {"example.com"}, {Action::archive}, "", true},
      {"only the second filled", {"", "x"}, {Action::archive}, "", true},
      {"no action", {"x"}, {}, "", false},
      {"move without folder", {"x"}, {Action::moveToFolder}, "", false},
      {"move with folder", {"x"}, {Action::archive, Action::moveToFolder}, "Receipts", true},
      {"a long value", {std::string(10000, 'a')}, {Action::star}, "", true},
  };
  for (const auto& c : cases) {
    // Built field by field, with name and account left at their defaults: neither is needed for a
    // rule to be complete.
    MailRule rule;
    for (const auto& value : c.values) rule.conditions.push_back(condition(value));
    rule.actions = c.actions;
    rule.folderPath = c.folder;
    EXPECT_EQ(RuleEditorModel::isComplete(rule), c.complete) << c.what;
  }
}

TEST(RuleEditorRules, TogglesAppendOnAndRemoveEveryOccurrenceOff) {
  struct Case {
    std::vector<Action> before;
    Action action;
    bool on;
    std::vector<Action> after;
  };
  // The order of the remaining actions is kept. Taking star out of star, archive, star leaves
  // archive alone, and taking out an action that is not there changes nothing.
  const Case cases[] = {
      {{}, Action::archive, true, {Action::archive}},
      {{Action::trash}, Action::moveToFolder, true, {Action::trash, Action::moveToFolder}},
      {{Action::star, Action::archive, Action::star}, Action::star, false, {Action::archive}},
      {{Action::archive}, Action::pin, false, {Action::archive}},
  };
  for (const auto& c : cases) EXPECT_EQ(RuleEditorModel::toggled(c.before, c.action, c.on), c.after);
}

TEST(RuleEditorRules, FoldersAreTheAccountsPathsOnceSortedByBytes) {
  auto folder = [](std::string account, std::string path) {
    FolderRecord record;
    record.accountID = std::move(account);
    record.path = std::move(path);
    return record;
  };
  // "Work" exists in both accounts and must appear once in the joint list. Byte order puts
  // capitals before small letters, so "Zeta" (Z is 0x5A) comes before "receipts" (r is 0x72).
  const std::vector<FolderRecord> folders = {folder("a", "receipts"), folder("a", "Work"), folder("b", "Work"),
                                             folder("b", "Archive/2026"), folder("a", "Zeta")};
  using Paths = std::vector<std::string>;
  // No account means the folders of all accounts; an account without folders, as in the last
  // check, gives an empty list rather than falling back to all.
  EXPECT_EQ(RuleEditorModel::folderPaths(folders, std::nullopt), (Paths{"Archive/2026", "Work", "Zeta", "receipts"}));
  EXPECT_EQ(RuleEditorModel::folderPaths(folders, std::string("b")), (Paths{"Archive/2026", "Work"}));
  EXPECT_EQ(RuleEditorModel::folderPaths(folders, std::string("gone")), Paths{});
}

TEST_F(RulesSettingsTest, TheEditorsRowsPlaceholdersAndFolderPicker) {
  // A second account beside the fixture's own. Both get a "Receipts" folder and only this one gets
  // "Bills", so the picker can show both the merging of equal paths and the narrowing to one
  // account.
  testing::addTestAccount(store(), "other", "you@example.net");
  testing::addTestFolder(store(), "acct", "Receipts", FolderRole::other);
  testing::addTestFolder(store(), "other", "Receipts", FolderRole::other);
  testing::addTestFolder(store(), "other", "Bills", FolderRole::other);
  model->reload(false);
  // The reloaded lists may arrive later, so the test waits until both are there: the three folders
  // added above, and two accounts.
  ASSERT_TRUE(testing::waitUntil([&] { return model->userFolders().size() == 3 && model->accounts().size() == 2; }));

  pane.addRule();
  // Valid while the sheet is open; this test neither confirms nor cancels, so the reference holds
  // to its end.
  RuleEditorModel& editor = *pane.editor();
  EXPECT_EQ(editor.conditions()[0].toMap()["placeholder"].toString(), "example.com");
  editor.setConditionField(0, 2);  // Subject
  EXPECT_EQ(editor.conditions()[0].toMap()["placeholder"].toString(), "text");

  // Removing is offered only with two or more conditions.
  EXPECT_FALSE(editor.canRemoveConditions());
  // Asking to remove the last condition is ignored by the editor itself, not merely left unoffered
  // by the view.
  editor.removeCondition(editor.conditionIDs()[0]);
  EXPECT_EQ(editor.rule().conditions.size(), 1u);
  // Attached before the addition, which accounts for the one signal expected below; a second would
  // mean that typing made the view rebuild its rows.
  QSignalSpy rows(&editor, &RuleEditorModel::conditionIDsChanged);
  editor.addCondition();
  EXPECT_TRUE(editor.canRemoveConditions());
  editor.setConditionValue(1, "x");
  EXPECT_EQ(rows.count(), 1);  // typing keeps the rows
  // Rows are removed by id, not by position. The first goes, so the value "x" typed in row 1 is
  // then found at index 0.
  editor.removeCondition(editor.conditionIDs()[0]);
  EXPECT_FALSE(editor.canRemoveConditions());
  EXPECT_EQ(editor.rule().conditions[0].value, "x");

  // Moving needs a folder; the list follows the account, the path stays.
  editor.setAction(4, true);
  EXPECT_TRUE(editor.showsFolderPicker());
  // The condition has its value "x" by now, so the missing folder is what keeps the rule
  // incomplete.
  EXPECT_FALSE(editor.isComplete());
  // Reads the options anew on each call, since they change with the account.
  auto titles = [&] {
    QStringList out;
    for (const auto& option : editor.folderOptions()) out << option.toMap()["title"].toString();
    return out;
  };
  EXPECT_EQ(titles(), (QStringList{"Choose…", "Bills", "Receipts"}));
  // The index counts the "Choose…" row, so 1 is "Bills", the path expected further down.
  editor.setFolderIndex(1);
  EXPECT_TRUE(editor.isComplete());
  editor.setAccountIndex(1);  // acct
  EXPECT_EQ(editor.rule().accountID, "acct");
  EXPECT_EQ(titles(), (QStringList{"Choose…", "Receipts"}));
  EXPECT_EQ(editor.rule().folderPath, "Bills");
  // The kept path has no row in this account's list, so no row is selected; index 0 would show
  // "Choose…" as if nothing had been picked.
  EXPECT_EQ(editor.folderIndex(), -1);  // kept, though not this account's
  editor.setAction(4, false);
  EXPECT_FALSE(editor.showsFolderPicker());
  // Switching the move off hides the picker but does not clear the path.
  EXPECT_EQ(editor.rule().folderPath, "Bills");

  // Every action off: not complete; one back on: complete again.
  editor.setAction(0, false);
  EXPECT_TRUE(editor.rule().actions.empty());
  EXPECT_FALSE(editor.isComplete());
  editor.setAction(6, true);
  EXPECT_TRUE(editor.isComplete());
}

}  // namespace
}  // namespace quillmere
