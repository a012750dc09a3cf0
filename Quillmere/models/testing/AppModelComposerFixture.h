#pragma once
// The model fixture with an engine running, for drafts and sending: saving
// and sending need one. The account's servers refuse every connection
// (a closed loopback port), so the session never gets as far as the
// outbox; tests claim rows themselves where a session would.

#include <gtest/gtest.h>

#include "models/testing/AppModelFixture.h"
#include "tests/support/KeyringSession.h"

namespace quillmere::testing {

class AppModelComposerFixture : public AppModelFixture {
 protected:
  static constexpr const char* kSignature = "Ann\n-- \nSent from my desk";

  static void SetUpTestSuite() { KeyringSession::shared(); }

  void SetUp() override {
    AppModelFixture::SetUp();
    Account account = makeAccount("acct", "me@example.com");
    account.displayName = "Ann Me";
    account.signature = kSignature;
    account.aliases = {"alias@example.org"};
    account.imapHost = account.smtpHost = "127.0.0.1";
    account.imapPort = account.smtpPort = 1;
    account.imapSecurity = account.smtpSecurity = ConnectionSecurity::plain;
    store().saveAccount(account);
    drafts = addTestFolder(store(), "acct", "Drafts", FolderRole::drafts);
    sent = addTestFolder(store(), "acct", "Sent", FolderRole::sent);
    model->startEngine(model->store());
    model->setInboxSplit(InboxSplit::all);
    model->reload(false);
    ASSERT_TRUE(waitUntil([&] { return !model->accounts().empty(); }));
  }

  // Opens the conversation and waits until its `count` messages are shown.
  bool open(const std::string& threadKey, size_t count) {
    if (!waitUntil([&] {
          return std::any_of(model->threads().begin(), model->threads().end(),
                             [&](const ThreadSummary& thread) { return thread.threadKey == threadKey; });
        }))
      return false;
    model->setSelectedThreadID("acct|" + threadKey);
    return waitUntil([&] { return model->messages().size() == count; });
  }

  // A composer's save handler that stores its draft as the composer view
  // does, keeping the id it is given.
  void registerSaving(ComposerDraft& draft) {
    model->registerComposerSave(draft.id, [this, &draft] {
      if (!model->hasContent(draft)) return false;
      auto id = model->saveDraft(draft);
      if (id && !draft.draftID) draft.draftID = id;
      return id.has_value();
    });
  }

  std::int64_t drafts = 0, sent = 0;
};

}  // namespace quillmere::testing
