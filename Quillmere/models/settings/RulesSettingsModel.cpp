/*
 * Lists an application model's rules and carries changes back to it. A change copies the current
 * rules, alters the copy and passes it to saveList(); the rows are refilled when the model's
 * InboxRules reports rulesChanged, not by the methods that made the change. open() and close()
 * keep at most one editor alive, and its saved and cancelled signals lead to save() and cancel(),
 * which close it.
 */
#include "models/settings/RulesSettingsModel.h"

#include <algorithm>

#include <QVariantMap>

#include "models/app/AppModel.h"

namespace quillmere {

RulesSettingsModel::RulesSettingsModel(QObject* parent) : QObject(parent) {
  // Connected before any outside slot can be, so the records are already new when later listeners
  // hear of the change.
  connect(this, &RulesSettingsModel::rowsChanged, this, [this] { rows_->setRecords(rows()); });
}

void RulesSettingsModel::setApp(AppModel* app) {
  if (app_ == app) return;
  if (app_) {
    app_->disconnect(this);
    // The rules signal comes from a second object, which needs its own disconnect; otherwise the
    // old model's rules would still refresh this pane.
    app_->inboxRules().disconnect(this);
  }
  app_ = app;
  if (app_) {
    connect(&app_->inboxRules(), &InboxRules::rulesChanged, this, [this] {
      Q_EMIT rowsChanged();
      follow();
    });
    connect(app_, &AppModel::isDemoChanged, this, &RulesSettingsModel::follow);
  }
  Q_EMIT appChanged();
  Q_EMIT rowsChanged();
  follow();
}

// canApply_ holds the value last announced, while canApply() works it out afresh. Enabling a
// second rule therefore signals nothing.
void RulesSettingsModel::follow() {
  const bool can = canApply();
  if (can == canApply_) return;
  canApply_ = can;
  Q_EMIT canApplyChanged();
}

QVariantList RulesSettingsModel::rows() const {
  QVariantList rows;
  if (!app_) return rows;
  for (const auto& rule : app_->rules()) {
    rows.append(QVariantMap{
        {"id", QString::fromStdString(rule.id.uuidString())},
        {"title", rule.name.empty() ? QStringLiteral("Untitled rule") : QString::fromStdString(rule.name)},
        {"summary", QString::fromStdString(rule.summary())},
        {"isEnabled", rule.isEnabled},
    });
  }
  return rows;
}

bool RulesSettingsModel::isEmpty() const { return !app_ || app_->rules().empty(); }

bool RulesSettingsModel::canApply() const {
  if (!app_ || app_->isDemo()) return false;
  const auto& rules = app_->rules();
  return std::any_of(rules.begin(), rules.end(), [](const MailRule& rule) { return rule.isEnabled; });
}

QString RulesSettingsModel::applyResultText(int matched) {
  if (matched == 0) return QStringLiteral("Nothing in the inbox matched.");
  return QStringLiteral("Sorted ") + QString::number(matched) +
         (matched == 1 ? QStringLiteral(" message.") : QStringLiteral(" messages."));
}

// The blank condition makes the rule incomplete, so the editor will not confirm it until a value
// is typed.
MailRule RulesSettingsModel::newRule() {
  return MailRule::make("", {MailRule::Condition::make(MailRule::Field::from, MailRule::Match::contains, "")},
                        {MailRule::Action::archive});
}

void RulesSettingsModel::saveList(std::vector<MailRule> rules) {
  if (app_) app_->saveRules(std::move(rules));
}

void RulesSettingsModel::setRuleEnabled(const QString& id, bool on) {
  if (!app_) return;
  auto rules = app_->rules();
  const std::string key = id.toStdString();
  for (auto& rule : rules)
    if (rule.id.uuidString() == key) rule.isEnabled = on;
  saveList(std::move(rules));
}

void RulesSettingsModel::remove(const QString& id) {
  if (!app_) return;
  auto rules = app_->rules();
  const std::string key = id.toStdString();
  std::erase_if(rules, [&](const MailRule& rule) { return rule.id.uuidString() == key; });
  saveList(std::move(rules));
}

void RulesSettingsModel::edit(const QString& id) {
  if (!app_) return;
  const std::string key = id.toStdString();
  for (const auto& rule : app_->rules()) {
    if (rule.id.uuidString() != key) continue;
    open(rule, false);
    return;
  }
}

void RulesSettingsModel::addRule() { open(newRule(), true); }

void RulesSettingsModel::applyToInbox() {
  if (!app_) return;
  applyResult_ = applyResultText(app_->applyRulesToInbox());
  // Sent after each run, even when the text is the same as before.
  Q_EMIT applyResultChanged();
}

void RulesSettingsModel::open(MailRule rule, bool isNew) {
  // With a sheet already open, editorChanged goes out twice: once for null, once for the new
  // editor.
  close();
  editor_ = new RuleEditorModel(app_, std::move(rule), isNew, this);
  connect(editor_, &RuleEditorModel::saved, this, &RulesSettingsModel::save);
  connect(editor_, &RuleEditorModel::cancelled, this, &RulesSettingsModel::cancel);
  Q_EMIT editorChanged();
}

void RulesSettingsModel::close() {
  if (!editor_) return;
  // The sheet may still be handling the click that closed it.
  editor_->disconnect(this);
  editor_->deleteLater();
  // Cleared at once, so editor() gives null while the old object still waits for the event loop to
  // delete it.
  editor_ = nullptr;
  Q_EMIT editorChanged();
}

void RulesSettingsModel::save(const MailRule& rule) {
  if (!app_ || !editor_) return;
  auto rules = app_->rules();
  // The editor knows whether the rule is new, so this must be asked before close() lets go of it.
  if (editor_->isNew()) {
    rules.push_back(rule);
  } else {
    auto found = std::find_if(rules.begin(), rules.end(), [&](const MailRule& each) { return each.id == rule.id; });
    // A rule deleted while its sheet was open stays deleted.
    if (found != rules.end()) *found = rule;
  }
  saveList(std::move(rules));
  // Comes last because rule may refer to the editor's own copy.
  close();
}

void RulesSettingsModel::cancel() { close(); }

AppModel* RulesSettingsModel::app() const { return app_; }

}  // namespace quillmere
