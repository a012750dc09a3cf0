#include "models/app/InboxRules.h"

#include <algorithm>
#include <map>
#include <set>

#include "models/base/AppLog.h"
#include "models/base/Assign.h"
#include "models/app/NewInboxMail.h"
#include "models/app/Toasts.h"
#include "store/Store.h"

namespace quillmere {

namespace {

constexpr int kInboxCandidates = 5000;

MailRule::Mail mailOf(const NewMail& mail) {
  return {mail.accountID, mail.from, mail.to, mail.subject, mail.snippet};
}

std::string trimmingSpacesAndTabs(const std::string& text) {
  auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

InboxRules::InboxRules(ModelContext context, Toasts& toasts, UserFolders userFolders, Date launchedAt,
                       QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      toasts_(toasts),
      userFolders_(std::move(userFolders)),
      launchedAt_(launchedAt) {}

void InboxRules::setRules(std::vector<MailRule> rules) {
  if (assign(rules_, std::move(rules))) Q_EMIT rulesChanged();
}

void InboxRules::saveRules(std::vector<MailRule> rules) {
  setRules(rules);
  toasts_.write("Couldn't save your rules.", [&] { context_.store()->saveRules(rules); });
}

void InboxRules::applyRulesToNewMail() {
  if (std::none_of(rules_.begin(), rules_.end(), [](const MailRule& rule) { return rule.isEnabled; })) return;
  auto read = newInboxMail(*context_.store(), ruleMarker_, launchedAt_);
  if (!read || read->empty()) return;
  const auto& arrived = *read;
  for (const auto& mail : arrived) ruleMarker_ = std::max(*ruleMarker_, mail.rowID);

  // The actions below change the database, and a snapshot could in time
  // replace the rules; work on the list as it is now.
  const auto rules = rules_;
  const RuleMatcher matcher(rules);
  std::set<std::string> touched;
  for (const auto& mail : arrived) {
    for (auto position : matcher.matching(mailOf(mail))) {
      applyRuleActions(rules[position], {mail.rowID}, mail.accountID, mail.threadKey);
      touched.insert(mail.accountID);
    }
  }
  for (const auto& account : touched) context_.nudge(account);
}

int InboxRules::applyRulesToInbox(const std::optional<MailRule>& rule) {
  const auto rules = rule ? std::vector<MailRule>{*rule} : rules_;
  std::vector<RuleCandidate> candidates;
  try {
    candidates = context_.store()->inboxRuleCandidates(kInboxCandidates);
  } catch (const std::exception&) {
    return 0;
  }
  // Matching reads only the candidates as they were read, so the actions
  // can follow rule by rule, each over all its messages of an account at
  // once: every message still sees its rules' actions in order.
  const RuleMatcher matcher(rules);
  std::vector<std::map<std::string, std::vector<std::int64_t>>> rowsByRule(rules.size());
  int matched = 0;
  for (const auto& candidate : candidates) {
    auto positions = matcher.matching(candidate.mail);
    if (positions.empty()) continue;
    ++matched;
    for (auto position : positions) rowsByRule[position][candidate.mail.accountID].push_back(candidate.rowID);
  }
  std::set<std::string> touched;
  for (size_t i = 0; i < rules.size(); ++i) {
    for (const auto& [account, rows] : rowsByRule[i]) {
      applyRuleActions(rules[i], rows, account, std::nullopt);
      touched.insert(account);
    }
  }
  for (const auto& account : touched) context_.nudge(account);
  return matched;
}

void InboxRules::applyRuleActions(const MailRule& rule, const std::vector<std::int64_t>& rowIDs,
                                const std::string& accountID, const std::optional<std::string>& threadKey) {
  const std::shared_ptr<Store> store = context_.store();
  const std::vector<FolderRecord>& userFolders = userFolders_();
  for (auto action : rule.actions) {
    auto run = [&](const std::vector<std::int64_t>& rows) {
      switch (action) {
        case MailRule::Action::archive: store->move(rows, FolderRole::archive); break;
        case MailRule::Action::junk: store->move(rows, FolderRole::junk); break;
        case MailRule::Action::trash: store->move(rows, FolderRole::trash); break;
        case MailRule::Action::markRead: store->setSeen(true, rows); break;
        case MailRule::Action::star: store->setFlagged(true, rows); break;
        case MailRule::Action::pin:
          if (threadKey) store->setPinned(true, accountID, *threadKey);
          break;
        case MailRule::Action::moveToFolder: {
          auto target = trimmingSpacesAndTabs(rule.folderPath);
          auto sameAccount = [&](const FolderRecord& f) { return f.accountID == accountID; };
          // A server path is exact; a name is what the user sees and may be
          // shared by folders at several depths, so it only counts when no
          // path matched.
          auto folder = std::find_if(userFolders.begin(), userFolders.end(),
                                     [&](const FolderRecord& f) { return sameAccount(f) && f.path == target; });
          if (folder == userFolders.end())
            folder = std::find_if(userFolders.begin(), userFolders.end(),
                                  [&](const FolderRecord& f) { return sameAccount(f) && f.name() == target; });
          if (folder != userFolders.end()) store->move(rows, folder->id);
          break;
        }
      }
    };
    try {
      run(rowIDs);
    } catch (const std::exception&) {
      // A failing action is skipped, message by message: the others still
      // take it, and the rule's next action still runs.
      if (rowIDs.size() < 2) continue;
      for (auto row : rowIDs) {
        try {
          run({row});
        } catch (const std::exception& error) {
          // Rules run on new mail without the user watching: no toast.
          appLog().error("Couldn't apply a rule to a message: %s", error.what());
        }
      }
    }
  }
}

}  // namespace quillmere
