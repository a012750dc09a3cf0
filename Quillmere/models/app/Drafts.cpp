#include "models/app/Drafts.h"

#include <algorithm>

#include "models/base/AppLog.h"
#include "models/base/Assign.h"
#include "models/base/DateTexts.h"
#include "models/app/Preferences.h"
#include "models/app/Toasts.h"
#include "store/Store.h"

namespace quillmere {

Drafts::Drafts(ModelContext context, Toasts& toasts, Inputs inputs, QObject* parent)
    : QObject(parent), context_(std::move(context)), toasts_(toasts), inputs_(std::move(inputs)) {}

void Drafts::setComposer(std::optional<ComposerDraft> draft) {
  if (assign(composer_, std::move(draft))) Q_EMIT composerChanged();
}

void Drafts::registerSave(const UUID& owner, SaveHandler handler) {
  saveHandler_ = std::move(handler);
  saveOwner_ = owner;
}

void Drafts::unregisterSave(const UUID& owner) {
  if (saveOwner_ != owner) return;
  saveHandler_ = {};
  saveOwner_.reset();
}

void Drafts::openComposer(ComposerDraft draft) {
  if (composer_ && saveHandler_) {
    // A copy: the handler may register or clear handlers while it runs.
    SaveHandler save = saveHandler_;
    if (save()) toasts_.show("Saved your other message to Drafts.", "doc.fill", Tone::neutral);
  }
  setComposer(std::move(draft));
  Q_EMIT composerOpened();
}

std::string Drafts::signatureBlock(const std::string& accountID) const {
  auto found = inputs_.account(accountID);
  if (!found || found->signature.empty()) return "";
  return "\n\n" + found->signature;
}

void Drafts::newMessage() {
  const auto& accounts = inputs_.accounts();
  if (accounts.empty()) return;
  std::optional<std::string> sender = inputs_.viewedAccount();
  if (!sender) {
    std::string preferred = Preferences::defaultSendAccount();
    bool known = std::any_of(accounts.begin(), accounts.end(),
                             [&](const Account& account) { return account.id == preferred; });
    sender = known ? preferred : accounts.front().id;
  }
  ComposerDraft draft;
  draft.title = "New message";
  draft.accountID = *sender;
  draft.body = signatureBlock(*sender);
  openComposer(std::move(draft));
}

void Drafts::reply(bool all, bool opensAI) {
  const auto& openThread = inputs_.openThread();
  if (!openThread) return;
  auto sender = inputs_.account(openThread->accountID);
  if (!sender) return;
  const MessageDetail* target = Composer::replyTarget(inputs_.messages(), sender->address);
  if (!target) return;
  auto recipients = Composer::replyRecipients(*target, sender->address, all);

  ComposerDraft draft;
  draft.title = all ? "Reply all" : "Reply";
  draft.accountID = openThread->accountID;
  draft.to = Composer::joined(recipients.to);
  draft.cc = Composer::joined(recipients.cc);
  draft.subject = Composer::replySubject(target->subject);
  draft.body = signatureBlock(draft.accountID);
  draft.quote = Composer::replyQuote(*target, formatDateTime(target->date, context_.calendar()));
  draft.references = target->references;
  // A message without a Message-ID gives no In-Reply-To: an empty header
  // would name no message.
  if (!target->messageID.empty()) {
    draft.inReplyTo = target->messageID;
    draft.references.push_back(target->messageID);
  }
  draft.repliedRowID = target->id;
  draft.repliedThreadID = openThread->id();
  // Part of the draft from the start: the composer's view is built from
  // it at once and reads it only then.
  draft.opensAI = opensAI;
  openComposer(std::move(draft));
}

void Drafts::followOpenThread() {
  if (!composer_ || !composer_->repliedThreadID) return;
  const auto& open = inputs_.openThread();
  if (open && open->id() == *composer_->repliedThreadID) return;
  bool saved = false;
  if (saveHandler_) {
    // A copy: the handler may register or clear handlers while it runs.
    SaveHandler save = saveHandler_;
    saved = save();
  } else if (hasContent(*composer_)) {
    saved = saveDraft(*composer_).has_value();
  }
  setComposer(std::nullopt);
  if (saved) toasts_.show("Saved to Drafts. Pick it up any time.", "doc.fill", Tone::neutral);
}

void Drafts::forward() {
  const auto& openThread = inputs_.openThread();
  const auto& messages = inputs_.messages();
  if (!openThread || messages.empty()) return;
  const MessageDetail& target = messages.back();
  ComposerDraft draft;
  draft.title = "Forward";
  draft.accountID = openThread->accountID;
  draft.subject = Composer::forwardSubject(target.subject);
  draft.body = signatureBlock(draft.accountID);
  draft.quote = Composer::forwardQuote(target, formatDateTime(target.date, context_.calendar()));
  openComposer(std::move(draft));
}

void Drafts::editDraft(const MessageDetail& message) {
  std::optional<LocalDraft> local;
  try {
    local = context_.store()->localDraft(message.id);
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
  // A reply reopened from its conversation docks under it as it did.
  if (draft.repliedRowID && inputs_.openThread()) draft.repliedThreadID = inputs_.openThread()->id();
  openComposer(std::move(draft));
}

bool Drafts::hasContent(const ComposerDraft& draft) const {
  auto sender = inputs_.account(draft.accountID);
  return Composer::hasContent(draft, sender ? sender->signature : std::string());
}

OutgoingMessage Drafts::outgoingMessage(const ComposerDraft& draft) const { return Composer::storedMessage(draft); }

std::optional<std::int64_t> Drafts::saveDraft(const ComposerDraft& draft) {
  if (!inputs_.storesDrafts()) return std::nullopt;
  if (!hasContent(draft)) return draft.draftID;
  std::optional<std::int64_t> saved;
  try {
    saved = context_.store()->saveDraft(draft.draftID, outgoingMessage(draft));
  } catch (const std::exception& error) {
    // No id: the composer keeps its content and tries again later, so a
    // toast for each of its saves would only repeat itself.
    appLog().error("Couldn't save a draft: %s", error.what());
  }
  // The server's copy goes to Trash only once the local draft that replaces
  // it exists; otherwise a failed save would lose the only copy.
  if (saved && !draft.draftID && draft.editingRowID) moveDraftToTrash(*draft.editingRowID);
  context_.nudge(draft.accountID);
  return saved;
}

void Drafts::discardDraft(const ComposerDraft& draft) {
  if (draft.draftID) {
    try {
      context_.store()->deleteDraft(*draft.draftID);
    } catch (const std::exception& error) {
      // The composer closes as asked; the stored copy stays a draft.
      appLog().error("Couldn't delete a discarded draft: %s", error.what());
    }
  }
  if (draft.editingRowID) moveDraftToTrash(*draft.editingRowID);
  context_.nudge(draft.accountID);
  setComposer(std::nullopt);
}

void Drafts::moveDraftToTrash(std::int64_t messageRowID) {
  try {
    context_.store()->move(std::vector<std::int64_t>{messageRowID}, FolderRole::trash);
  } catch (const std::exception& error) {
    // The replaced server copy stays in Drafts beside the new one: nothing lost.
    appLog().error("Couldn't move a replaced draft to the trash: %s", error.what());
  }
}

}  // namespace quillmere
