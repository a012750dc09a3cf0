// Composer drafts: what a composer starts with (a new message, a reply, a
// forward, a stored draft), replacing an open composer safely, saving the
// composer's content as a local draft and throwing a draft away.
#include <algorithm>

#include "models/app/AppLog.h"
#include "models/app/AppModel.h"
#include "models/app/Assign.h"
#include "models/app/DateTexts.h"
#include "models/app/Preferences.h"
#include "store/Store.h"

namespace quillmere {

void AppModel::setComposer(std::optional<ComposerDraft> draft) {
  if (assign(composer_, std::move(draft))) Q_EMIT composerChanged();
}

void AppModel::registerComposerSave(const UUID& owner, ComposerSaveHandler handler) {
  composerSaveHandler_ = std::move(handler);
  composerSaveOwner_ = owner;
}

void AppModel::unregisterComposerSave(const UUID& owner) {
  if (composerSaveOwner_ != owner) return;
  composerSaveHandler_ = {};
  composerSaveOwner_.reset();
}

void AppModel::openComposer(ComposerDraft draft) {
  if (composer_ && composerSaveHandler_) {
    // A copy: the handler may register or clear handlers while it runs.
    ComposerSaveHandler save = composerSaveHandler_;
    if (save()) showToast("Saved your other message to Drafts.", "doc.fill", Tone::neutral);
  }
  setComposer(std::move(draft));
}

std::string AppModel::signatureBlock(const std::string& accountID) const {
  auto found = account(accountID);
  if (!found || found->signature.empty()) return "";
  return "\n\n" + found->signature;
}

void AppModel::newMessage() {
  if (accounts_.empty()) return;
  std::optional<std::string> sender = accountFilter_;
  if (!sender) {
    std::string preferred = Preferences::defaultSendAccount();
    bool known = std::any_of(accounts_.begin(), accounts_.end(),
                             [&](const Account& account) { return account.id == preferred; });
    sender = known ? preferred : accounts_.front().id;
  }
  ComposerDraft draft;
  draft.title = "New message";
  draft.accountID = *sender;
  draft.body = signatureBlock(*sender);
  openComposer(std::move(draft));
}

void AppModel::reply(bool all) {
  if (!openThread_) return;
  auto sender = account(openThread_->accountID);
  if (!sender) return;
  const MessageDetail* target = Composer::replyTarget(messages_, sender->address);
  if (!target) return;
  auto recipients = Composer::replyRecipients(*target, sender->address, all);

  ComposerDraft draft;
  draft.title = all ? "Reply all" : "Reply";
  draft.accountID = openThread_->accountID;
  draft.to = Composer::joined(recipients.to);
  draft.cc = Composer::joined(recipients.cc);
  draft.subject = Composer::replySubject(target->subject);
  draft.body = signatureBlock(draft.accountID);
  draft.quote = Composer::replyQuote(*target, formatDateTime(target->date, calendar()));
  draft.references = target->references;
  // A message without a Message-ID gives no In-Reply-To: an empty header
  // would name no message.
  if (!target->messageID.empty()) {
    draft.inReplyTo = target->messageID;
    draft.references.push_back(target->messageID);
  }
  draft.repliedRowID = target->id;
  openComposer(std::move(draft));
}

void AppModel::forward() {
  if (!openThread_ || messages_.empty()) return;
  const MessageDetail& target = messages_.back();
  ComposerDraft draft;
  draft.title = "Forward";
  draft.accountID = openThread_->accountID;
  draft.subject = Composer::forwardSubject(target.subject);
  draft.body = signatureBlock(draft.accountID);
  draft.quote = Composer::forwardQuote(target, formatDateTime(target.date, calendar()));
  openComposer(std::move(draft));
}

void AppModel::editDraft(const MessageDetail& message) {
  std::optional<LocalDraft> local;
  try {
    local = store_->localDraft(message.id);
  } catch (const std::exception& error) {
    // Treated as a draft that only the server has.
    appLog().error("Couldn't read a local draft: %s", error.what());
  }
  ComposerDraft draft;
  if (local) {
    draft = Composer::draftFromMessage(local->message, "Draft");
    draft.accountID = local->accountID;
    draft.draftID = local->id;
  } else {
    draft.title = "Draft";
    draft.accountID = message.accountID;
    draft.to = Composer::joined(message.to);
    draft.cc = Composer::joined(message.cc);
    draft.subject = message.subject;
    draft.body = Composer::readableText(message);
    draft.editingRowID = message.id;
  }
  openComposer(std::move(draft));
}

bool AppModel::hasContent(const ComposerDraft& draft) const {
  auto sender = account(draft.accountID);
  return Composer::hasContent(draft, sender ? sender->signature : std::string());
}

OutgoingMessage AppModel::outgoingMessage(const ComposerDraft& draft) const { return Composer::storedMessage(draft); }

std::optional<std::int64_t> AppModel::saveDraft(const ComposerDraft& draft) {
  if (isDemo_ || !engine_) return std::nullopt;
  if (!hasContent(draft)) return draft.draftID;
  std::optional<std::int64_t> saved;
  try {
    saved = store_->saveDraft(draft.draftID, outgoingMessage(draft));
  } catch (const std::exception& error) {
    // No id: the composer keeps its content and tries again later, so a
    // toast for each of its saves would only repeat itself.
    appLog().error("Couldn't save a draft: %s", error.what());
  }
  // The server's copy goes to Trash only once the local draft that replaces
  // it exists; otherwise a failed save would lose the only copy.
  if (saved && !draft.draftID && draft.editingRowID) moveDraftToTrash(*draft.editingRowID);
  nudge(draft.accountID);
  return saved;
}

void AppModel::discardDraft(const ComposerDraft& draft) {
  if (draft.draftID) {
    try {
      store_->deleteDraft(*draft.draftID);
    } catch (const std::exception& error) {
      // The composer closes as asked; the stored copy stays a draft.
      appLog().error("Couldn't delete a discarded draft: %s", error.what());
    }
  }
  if (draft.editingRowID) moveDraftToTrash(*draft.editingRowID);
  nudge(draft.accountID);
  setComposer(std::nullopt);
}

void AppModel::moveDraftToTrash(std::int64_t messageRowID) {
  try {
    store_->move(std::vector<std::int64_t>{messageRowID}, FolderRole::trash);
  } catch (const std::exception& error) {
    // The replaced server copy stays in Drafts beside the new one: nothing lost.
    appLog().error("Couldn't move a replaced draft to the trash: %s", error.what());
  }
}

}  // namespace quillmere
