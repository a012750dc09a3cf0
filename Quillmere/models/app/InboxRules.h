#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "models/app/ModelContext.h"
#include "store/FolderRecord.h"
#include "text/MailRule.h"

namespace quillmere {

class Toasts;

// The inbox rules, run on new mail and on demand: each action a plain store
// write over the messages a rule matched, one nudge per account afterwards,
// no toast. Main thread only; `toasts` must outlive it.
class InboxRules : public QObject {
  Q_OBJECT

 public:
  // The user folders of every account as last read, for moveToFolder.
  using UserFolders = std::function<const std::vector<FolderRecord>&()>;

  InboxRules(ModelContext context, Toasts& toasts, UserFolders userFolders, Date launchedAt,
             QObject* parent = nullptr);

  const std::vector<MailRule>& rules() const { return rules_; }
  // The settings window replaces the rules after saving them.
  void setRules(std::vector<MailRule> rules);
  // The settings' edits: the model takes the list, then the store; when
  // that write fails, the next one that works writes the list whole.
  void saveRules(std::vector<MailRule> rules);
  // The highest row id the rules on new mail have looked at.
  const std::optional<std::int64_t>& ruleMarker() const { return ruleMarker_; }
  // Runs the enabled rules over at most 50 unread inbox messages stored
  // since the last pass; no toast, no Undo; one nudge per account touched.
  void applyRulesToNewMail();
  // Runs the rule (or every rule) over the newest 5000 messages of each
  // inbox; the number of messages at least one rule matched.
  int applyRulesToInbox(const std::optional<MailRule>& rule = std::nullopt);
  // Every action of the rule, in order, on messages of one account; an
  // action failing on a message is skipped for it. `pin` needs the thread key.
  void applyRuleActions(const MailRule& rule, const std::vector<std::int64_t>& rowIDs, const std::string& accountID,
                        const std::optional<std::string>& threadKey);

 Q_SIGNALS:
  void rulesChanged();

 private:
  ModelContext context_;
  Toasts& toasts_;
  UserFolders userFolders_;
  Date launchedAt_;
  std::vector<MailRule> rules_;
  std::optional<std::int64_t> ruleMarker_;
};

}  // namespace quillmere
