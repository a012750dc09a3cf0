#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "store/FolderRecord.h"
#include "text/MailRule.h"

namespace quillmere {

class AppModel;

// The rule editor sheet: a working copy of one inbox rule that every control
// edits, and the confirm button that hands it back. It stores nothing; the
// rules pane decides what `saved` and `cancelled` do. Pickers are option
// lists (maps with a "title") and the index shown. The account list and the
// folder list follow the application model while the sheet is open. Every
// property notifies through `changed`, fired only when something changed.
// Main thread only; the model may go away first (the lists then empty).
class RuleEditorModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  Q_PROPERTY(QVariantList accountOptions READ accountOptions NOTIFY changed)
  Q_PROPERTY(int accountIndex READ accountIndex WRITE setAccountIndex NOTIFY changed)
  Q_PROPERTY(QVariantList matchesAllOptions READ matchesAllOptions CONSTANT)
  Q_PROPERTY(int matchesAllIndex READ matchesAllIndex WRITE setMatchesAllIndex NOTIFY changed)
  Q_PROPERTY(QVariantList fieldOptions READ fieldOptions CONSTANT)
  Q_PROPERTY(QVariantList matchOptions READ matchOptions CONSTANT)
  // Maps of "id", "fieldIndex", "matchIndex", "value", "placeholder".
  Q_PROPERTY(QVariantList conditions READ conditions NOTIFY changed)
  // The conditions' ids: changes only when one is added or removed, so that
  // rows (and their text fields) stay while values are typed.
  Q_PROPERTY(QStringList conditionIDs READ conditionIDs NOTIFY conditionIDsChanged)
  Q_PROPERTY(bool canRemoveConditions READ canRemoveConditions NOTIFY changed)
  // Maps of "title" and "on", one per action in the editor's order.
  Q_PROPERTY(QVariantList actions READ actions NOTIFY changed)
  Q_PROPERTY(bool showsFolderPicker READ showsFolderPicker NOTIFY changed)
  Q_PROPERTY(QVariantList folderOptions READ folderOptions NOTIFY changed)
  Q_PROPERTY(int folderIndex READ folderIndex WRITE setFolderIndex NOTIFY changed)
  Q_PROPERTY(bool isComplete READ isComplete NOTIFY changed)
  Q_PROPERTY(QString confirmTitle READ confirmTitle CONSTANT)

 public:
  // The placeholder of a From condition's value; "text" for the others.
  static constexpr const char* kFromPlaceholder = "example.com";

  RuleEditorModel(AppModel* app, MailRule rule, bool isNew, QObject* parent = nullptr);

  const MailRule& rule() const { return rule_; }
  bool isNew() const { return isNew_; }

  // ---- The rules the sheet follows, pure ----
  // Some action; a condition whose value is not blank after trimming spaces
  // and tabs (line breaks count as text); a folder when moving to one.
  static bool isComplete(const MailRule& rule);
  // On appends the action at the end; off removes every occurrence.
  static std::vector<MailRule::Action> toggled(std::vector<MailRule::Action> actions, MailRule::Action action,
                                               bool on);
  // The paths of the account's folders (every folder without an account),
  // each once, sorted by plain byte comparison.
  static std::vector<std::string> folderPaths(const std::vector<FolderRecord>& folders,
                                              const std::optional<std::string>& accountID);
  static QString placeholder(MailRule::Field field);

  QString name() const { return QString::fromStdString(rule_.name); }
  void setName(const QString& name);
  // "All accounts", then each account's address.
  QVariantList accountOptions() const;
  // 0 while the rule has no account or one the model no longer has.
  int accountIndex() const;
  void setAccountIndex(int index);
  static QVariantList matchesAllOptions();
  int matchesAllIndex() const { return rule_.matchesAll ? 0 : 1; }
  void setMatchesAllIndex(int index);
  static QVariantList fieldOptions();
  static QVariantList matchOptions();
  QVariantList conditions() const;
  QStringList conditionIDs() const;
  bool canRemoveConditions() const { return rule_.conditions.size() >= 2; }
  QVariantList actions() const;
  bool showsFolderPicker() const;
  // "Choose…" (the empty path), then the folder paths.
  QVariantList folderOptions() const;
  // -1 while the rule's path is not among the options.
  int folderIndex() const;
  void setFolderIndex(int index);
  bool isComplete() const { return isComplete(rule_); }
  // "Add Rule" for a new rule, "Save" otherwise.
  QString confirmTitle() const;

  Q_INVOKABLE void addCondition();
  // Only while two or more conditions exist.
  Q_INVOKABLE void removeCondition(const QString& id);
  Q_INVOKABLE void setConditionField(int row, int index);
  Q_INVOKABLE void setConditionMatch(int row, int index);
  Q_INVOKABLE void setConditionValue(int row, const QString& value);
  Q_INVOKABLE void setAction(int index, bool on);
  // The confirm button and Return: emits saved only while complete.
  Q_INVOKABLE void confirm();
  // "Cancel" and Escape.
  Q_INVOKABLE void cancel();

 Q_SIGNALS:
  void changed();
  void conditionIDsChanged();
  void saved(const quillmere::MailRule& rule);
  void cancelled();

 private:
  void edit(const std::function<void(MailRule&)>& change);
  std::vector<std::string> paths() const;

  QPointer<AppModel> app_;
  MailRule rule_;
  bool isNew_;
};

}  // namespace quillmere
