#pragma once

#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "models/settings/RuleEditorModel.h"
#include "text/MailRule.h"
#include "models/base/RecordListModel.h"

namespace quillmere {

class AppModel;

// What the Rules pane of the settings window shows and does. The rules are
// the application model's list, in run order; every change (a switch, a
// deletion, the editor's save) assigns the whole new list to the model and
// then writes it to the model's store, whose failure is ignored. The editor
// sheet works on a copy (RuleEditorModel) that exists only while it is
// open. Main thread only; the model must outlive the pane (one set later is
// followed).
class RulesSettingsModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  // Records (by id) of "id", "title" (the name, or "Untitled rule"),
  // "summary", "isEnabled", kept in step with rowsChanged.
  Q_PROPERTY(quillmere::RecordListModel* rows READ rowsModel CONSTANT)
  Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY rowsChanged)
  Q_PROPERTY(bool canApply READ canApply NOTIFY canApplyChanged)
  Q_PROPERTY(QString applyResult READ applyResult NOTIFY applyResultChanged)
  // The open sheet's working copy; null while the sheet is closed.
  Q_PROPERTY(quillmere::RuleEditorModel* editor READ editor NOTIFY editorChanged)

 public:
  explicit RulesSettingsModel(QObject* parent = nullptr);

  AppModel* app() const;
  void setApp(AppModel* app);

  QVariantList rows() const;
  RecordListModel* rowsModel() const { return rows_; }
  bool isEmpty() const;
  // Some rule is on, outside demo mode.
  bool canApply() const;
  const QString& applyResult() const { return applyResult_; }
  RuleEditorModel* editor() const { return editor_; }
  bool isNew() const { return editor_ && editor_->isNew(); }

  // "Nothing in the inbox matched." or "Sorted <n> message(s)." in plain digits.
  static QString applyResultText(int matched);
  // What "Add Rule…" opens: unnamed, on, all conditions, one empty From
  // condition, Archive, no folder, every account.
  static MailRule newRule();

  Q_INVOKABLE void setRuleEnabled(const QString& id, bool on);
  // Every rule with the id goes; no confirmation.
  Q_INVOKABLE void remove(const QString& id);
  Q_INVOKABLE void edit(const QString& id);
  Q_INVOKABLE void addRule();
  // Runs the rules over the inbox now, synchronously, and shows the count.
  Q_INVOKABLE void applyToInbox();

  // The sheet's two ends: a new rule goes last, an edited one keeps its
  // place; both close the sheet.
  void save(const MailRule& rule);
  void cancel();

 Q_SIGNALS:
  void appChanged();
  void rowsChanged();
  void canApplyChanged();
  void applyResultChanged();
  void editorChanged();

 private:
  void saveList(std::vector<MailRule> rules);
  void open(MailRule rule, bool isNew);
  void close();
  void follow();

  QPointer<AppModel> app_;
  QString applyResult_;
  QPointer<RuleEditorModel> editor_;
  RecordListModel* rows_ = new RecordListModel({"id", "title", "summary", "isEnabled"}, QStringLiteral("id"), this);
  bool canApply_ = false;
};

}  // namespace quillmere
