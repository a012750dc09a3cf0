/*
 * Presents a mail rule as option lists, indexes and row maps, and turns the sheet's input back
 * into changes to its own copy. Setters that take an index or a row check it first, then hand a
 * small change to edit(), which compares the rule before and after and signals only real
 * differences. Picker positions follow the order of EnumCases, the model's accounts or the sorted
 * folder paths, so a getter and its setter must keep to the same order. Accounts and folders are
 * read from the application model at each call.
 */
#include "models/settings/RuleEditorModel.h"

#include <algorithm>

#include <QVariantMap>

#include "models/app/AppModel.h"

namespace quillmere {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

// The list follows the order of EnumCases, so a position in it is the number that indexOf()
// returns and caseAt() accepts.
template <class Enum>
QVariantList titles() {
  QVariantList options;
  for (Enum value : EnumCases<Enum>::all) options.append(QVariantMap{{"title", text(title(value))}});
  return options;
}

// A value missing from the list gives the list's size, one past the last index, which caseAt()
// refuses.
template <class Enum>
int indexOf(Enum value) {
  const auto& all = EnumCases<Enum>::all;
  return static_cast<int>(std::find(all.begin(), all.end(), value) - all.begin());
}

// Guards against indexes from the view that name no entry, such as -1; with three cases, 3 is
// refused too.
template <class Enum>
std::optional<Enum> caseAt(int index) {
  const auto& all = EnumCases<Enum>::all;
  if (index < 0 || index >= static_cast<int>(all.size())) return std::nullopt;
  return all[static_cast<size_t>(index)];
}

// An empty value is blank as well, since the search finds nothing in it.
bool isBlank(const std::string& value) { return value.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

RuleEditorModel::RuleEditorModel(AppModel* app, MailRule rule, bool isNew, QObject* parent)
    : QObject(parent), app_(app), rule_(std::move(rule)), isNew_(isNew) {
  if (!app) return;
  // Only the options have changed here, not the rule: if its account is gone, the stored account
  // ID stays while accountIndex() falls back to 0.
  connect(app, &AppModel::accountsChanged, this, &RuleEditorModel::changed);
  connect(app, &AppModel::userFoldersChanged, this, &RuleEditorModel::changed);
}

bool RuleEditorModel::isComplete(const MailRule& rule) {
  if (rule.actions.empty()) return false;
  // all_of is true for an empty list, so a rule without conditions is incomplete. One filled
  // condition is enough, even beside blank ones.
  if (std::all_of(rule.conditions.begin(), rule.conditions.end(),
                  [](const MailRule::Condition& condition) { return isBlank(condition.value); }))
    return false;
  const bool moves = std::find(rule.actions.begin(), rule.actions.end(), MailRule::Action::moveToFolder) !=
                     rule.actions.end();
  // A path left over from an earlier choice does not matter while the rule has no move action.
  return !moves || !rule.folderPath.empty();
}

std::vector<MailRule::Action> RuleEditorModel::toggled(std::vector<MailRule::Action> actions,
                                                       MailRule::Action action, bool on) {
  if (on) {
    // The order is that of switching on, not that of the editor's list: with {archive,
    // moveToFolder}, switching archive off and on again gives {moveToFolder, archive}.
    actions.push_back(action);
  } else {
    actions.erase(std::remove(actions.begin(), actions.end(), action), actions.end());
  }
  return actions;
}

std::vector<std::string> RuleEditorModel::folderPaths(const std::vector<FolderRecord>& folders,
                                                      const std::optional<std::string>& accountID) {
  std::vector<std::string> paths;
  for (const auto& folder : folders)
    if (!accountID || folder.accountID == *accountID) paths.push_back(folder.path);
  // unique only drops equal neighbours, so the sort must come first: {"B", "A", "B"} becomes {"A",
  // "B", "B"}, then {"A", "B"}. Folders of two accounts with the same path thus share one entry.
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

QString RuleEditorModel::placeholder(MailRule::Field field) {
  return field == MailRule::Field::from ? QString::fromLatin1(kFromPlaceholder) : QStringLiteral("text");
}

// The one way the setters change rule_. The change may leave the rule as it was, and then nothing
// is signalled.
void RuleEditorModel::edit(const std::function<void(MailRule&)>& change) {
  MailRule before = rule_;
  change(rule_);
  if (rule_ == before) return;
  // The sizes are compared first because equal() walks the old list without knowing its end.
  // Typing a value keeps all ids in place, so only changed() goes out and the text field being
  // typed in survives.
  const bool rowsChanged = rule_.conditions.size() != before.conditions.size() ||
                           !std::equal(rule_.conditions.begin(), rule_.conditions.end(), before.conditions.begin(),
                                       [](const auto& a, const auto& b) { return a.id == b.id; });
  Q_EMIT changed();
  if (rowsChanged) Q_EMIT conditionIDsChanged();
}

void RuleEditorModel::setName(const QString& name) {
  edit([&](MailRule& rule) { rule.name = name.toStdString(); });
}

QVariantList RuleEditorModel::accountOptions() const {
  QVariantList options{QVariantMap{{"title", QStringLiteral("All accounts")}, {"id", QString()}}};
  if (!app_) return options;
  for (const auto& account : app_->accounts())
    options.append(QVariantMap{{"title", QString::fromStdString(account.address)},
                               {"id", QString::fromStdString(account.id)}});
  return options;
}

int RuleEditorModel::accountIndex() const {
  if (!rule_.accountID || !app_) return 0;
  const auto& accounts = app_->accounts();
  // Position 0 is "All accounts", so the account at i is shown at i + 1.
  for (size_t i = 0; i < accounts.size(); ++i)
    if (accounts[i].id == *rule_.accountID) return static_cast<int>(i) + 1;
  return 0;
}

void RuleEditorModel::setAccountIndex(int index) {
  // The upper bound is inclusive because of the extra first entry: with two accounts, 0, 1 and 2
  // are valid.
  if (!app_ || index < 0 || index > static_cast<int>(app_->accounts().size())) return;
  edit([&](MailRule& rule) {
    if (index == 0) {
      rule.accountID.reset();
    } else {
      // The folder path is left alone, so after a change of account it may not be among the
      // options, and folderIndex() then gives -1.
      rule.accountID = app_->accounts()[static_cast<size_t>(index) - 1].id;
    }
  });
}

QVariantList RuleEditorModel::matchesAllOptions() {
  return {QVariantMap{{"title", QStringLiteral("All of these are true")}},
          QVariantMap{{"title", QStringLiteral("Any of these is true")}}};
}

void RuleEditorModel::setMatchesAllIndex(int index) {
  if (index != 0 && index != 1) return;
  edit([&](MailRule& rule) { rule.matchesAll = index == 0; });
}

QVariantList RuleEditorModel::fieldOptions() { return titles<MailRule::Field>(); }
QVariantList RuleEditorModel::matchOptions() { return titles<MailRule::Match>(); }

QVariantList RuleEditorModel::conditions() const {
  QVariantList rows;
  for (const auto& condition : rule_.conditions)
    rows.append(QVariantMap{{"id", QString::fromStdString(condition.id.uuidString())},
                            {"fieldIndex", indexOf(condition.field)},
                            {"matchIndex", indexOf(condition.match)},
                            {"value", QString::fromStdString(condition.value)},
                            {"placeholder", placeholder(condition.field)}});
  return rows;
}

QStringList RuleEditorModel::conditionIDs() const {
  QStringList ids;
  for (const auto& condition : rule_.conditions) ids.append(QString::fromStdString(condition.id.uuidString()));
  return ids;
}

QVariantList RuleEditorModel::actions() const {
  QVariantList rows;
  // Goes through all actions rather than the rule's own, so a row's position is the index
  // setAction() expects.
  for (auto action : EnumCases<MailRule::Action>::all) {
    const bool on = std::find(rule_.actions.begin(), rule_.actions.end(), action) != rule_.actions.end();
    rows.append(QVariantMap{{"title", text(title(action))}, {"on", on}});
  }
  return rows;
}

bool RuleEditorModel::showsFolderPicker() const {
  return std::find(rule_.actions.begin(), rule_.actions.end(), MailRule::Action::moveToFolder) !=
         rule_.actions.end();
}

std::vector<std::string> RuleEditorModel::paths() const {
  if (!app_) return {};
  return folderPaths(app_->userFolders(), rule_.accountID);
}

QVariantList RuleEditorModel::folderOptions() const {
  QVariantList options{QVariantMap{{"title", QStringLiteral("Choose…")}, {"value", QString()}}};
  for (const auto& path : paths())
    options.append(QVariantMap{{"title", QString::fromStdString(path)}, {"value", QString::fromStdString(path)}});
  return options;
}

int RuleEditorModel::folderIndex() const {
  if (rule_.folderPath.empty()) return 0;
  const auto all = paths();
  auto found = std::find(all.begin(), all.end(), rule_.folderPath);
  // With the paths {"Archive", "Work"}, "Work" is found at 1 and shown at 2, after "Choose…".
  return found == all.end() ? -1 : static_cast<int>(found - all.begin()) + 1;
}

void RuleEditorModel::setFolderIndex(int index) {
  const auto all = paths();
  // Refusing -1 also keeps a path that is not among the options from being overwritten when the
  // view hands that index back.
  if (index < 0 || index > static_cast<int>(all.size())) return;
  edit([&](MailRule& rule) { rule.folderPath = index == 0 ? std::string() : all[static_cast<size_t>(index) - 1]; });
}

QString RuleEditorModel::confirmTitle() const { return isNew_ ? QStringLiteral("Add Rule") : QStringLiteral("Save"); }

void RuleEditorModel::addCondition() {
  edit([](MailRule& rule) {
    rule.conditions.push_back(MailRule::Condition::make(MailRule::Field::from, MailRule::Match::contains, ""));
  });
}

void RuleEditorModel::removeCondition(const QString& id) {
  // The last condition cannot be removed, so the sheet keeps a row to type in. An id that matches
  // nothing changes nothing and signals nothing.
  if (!canRemoveConditions()) return;
  const std::string key = id.toStdString();
  edit([&](MailRule& rule) {
    std::erase_if(rule.conditions, [&](const MailRule::Condition& condition) { return condition.id.uuidString() == key; });
  });
}

void RuleEditorModel::setConditionField(int row, int index) {
  auto field = caseAt<MailRule::Field>(index);
  // The row is checked against the current conditions, since the view may still hold a row that
  // has been removed.
  if (!field || row < 0 || row >= static_cast<int>(rule_.conditions.size())) return;
  edit([&](MailRule& rule) { rule.conditions[static_cast<size_t>(row)].field = *field; });
}

void RuleEditorModel::setConditionMatch(int row, int index) {
  auto match = caseAt<MailRule::Match>(index);
  if (!match || row < 0 || row >= static_cast<int>(rule_.conditions.size())) return;
  edit([&](MailRule& rule) { rule.conditions[static_cast<size_t>(row)].match = *match; });
}

void RuleEditorModel::setConditionValue(int row, const QString& value) {
  if (row < 0 || row >= static_cast<int>(rule_.conditions.size())) return;
  edit([&](MailRule& rule) { rule.conditions[static_cast<size_t>(row)].value = value.toStdString(); });
}

void RuleEditorModel::setAction(int index, bool on) {
  auto action = caseAt<MailRule::Action>(index);
  if (!action) return;
  // Switching the move action off keeps the folder path, so switching it on again brings back the
  // earlier choice.
  edit([&](MailRule& rule) { rule.actions = toggled(std::move(rule.actions), *action, on); });
}

void RuleEditorModel::confirm() {
  // The signal passes a reference into this object. RulesSettingsModel closes the editor with
  // deleteLater, so the reference stays valid while its slot runs.
  if (isComplete()) Q_EMIT saved(rule_);
}

void RuleEditorModel::cancel() { Q_EMIT cancelled(); }

}  // namespace quillmere
