#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "model/Account.h"
#include "model/MessageDetail.h"
#include "model/ThreadSummary.h"
#include "model/UUID.h"
#include "models/app/ModelContext.h"
#include "models/app/ComposerDraft.h"

namespace quillmere {

class Toasts;

// The open composer and its drafts: what a composer starts with (a new
// message, a reply, a forward, a stored draft), replacing an open composer
// safely, saving the composer's content as a local draft and throwing a
// draft away. Main thread only; `toasts` must outlive it.
class Drafts : public QObject {
  Q_OBJECT

 public:
  // What the drafts read of the rest of the model, asked afresh at each use.
  struct Inputs {
    std::function<const std::vector<Account>&()> accounts;
    std::function<std::optional<Account>(const std::string& accountID)> account;
    std::function<std::optional<std::string>()> viewedAccount;  // the account filter
    std::function<const std::optional<ThreadSummary>&()> openThread;
    std::function<const std::vector<MessageDetail>&()> messages;  // of the open conversation
    std::function<bool()> storesDrafts;                          // false in demo mode and without an engine
  };
  // The shown composer's save: stores its current content as a local draft
  // and returns true when it stored something.
  using SaveHandler = std::function<bool()>;

  Drafts(ModelContext context, Toasts& toasts, Inputs inputs, QObject* parent = nullptr);

  // The open composer; absent when none is shown. Assigning opens, replaces
  // or closes it without saving the one it replaces (openComposer saves).
  const std::optional<ComposerDraft>& composer() const { return composer_; }
  void setComposer(std::optional<ComposerDraft> draft);
  // Registered by the composer under its draft's id (the owner);
  // unregistering with another id leaves the registration alone, so a
  // composer going away clears only its own. Not observed.
  const SaveHandler& saveHandler() const { return saveHandler_; }
  const std::optional<UUID>& saveOwner() const { return saveOwner_; }
  void registerSave(const UUID& owner, SaveHandler handler);
  void unregisterSave(const UUID& owner);
  // Saves the open composer through its handler ("Saved your other message
  // to Drafts." when it stored something), then shows `draft`.
  void openComposer(ComposerDraft draft);
  // From the viewed account, else "defaultSendAccount", else the first
  // account; nothing without an account.
  void newMessage();
  // Reply (to all) to the open conversation; nothing without one, without
  // its account or without a message outside the drafts folder. With
  // `opensAI` the composer opens with its AI writer.
  void reply(bool all, bool opensAI = false);
  // The open conversation changed: a reply written under another one is
  // closed, saved to Drafts when it has content ("Saved to Drafts. Pick it
  // up any time."), as closing it does.
  void followOpenThread();
  // Forwards the newest message of the open conversation, without its
  // attachments.
  void forward();
  // Opens a message of the drafts folder again: its local draft when there
  // is one, else the server's copy, which the first save replaces.
  void editDraft(const MessageDetail& message);
  // Stores the draft when it has content and returns the local draft's id
  // (the draft's own id unchanged when it has none). Nothing in demo mode
  // or without an engine, or when the store fails: a failed save leaves any
  // server draft where it is.
  std::optional<std::int64_t> saveDraft(const ComposerDraft& draft);
  bool hasContent(const ComposerDraft& draft) const;
  // Deletes the local draft and moves the edited server draft to Trash
  // (failures ignored), nudges the account and closes the composer.
  void discardDraft(const ComposerDraft& draft);
  // The draft as stored (the quote inside the text, not in the HTML).
  OutgoingMessage outgoingMessage(const ComposerDraft& draft) const;
  // "\n\n" and the account's signature; "" without one.
  std::string signatureBlock(const std::string& accountID) const;
  // Moves a server draft to the account's trash; failures ignored.
  void moveDraftToTrash(std::int64_t messageRowID);

 Q_SIGNALS:
  void composerChanged();
  // A composer was opened (not edited): the reader it shows in must be in view.
  void composerOpened();

 private:
  ModelContext context_;
  Toasts& toasts_;
  Inputs inputs_;
  std::optional<ComposerDraft> composer_;
  SaveHandler saveHandler_;
  std::optional<UUID> saveOwner_;
};

}  // namespace quillmere
