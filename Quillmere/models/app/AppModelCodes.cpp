// Copying one-time sign-in codes, and when to archive the mail they came in
// (the archive itself is the command registry's, handed in).
#include <QPointer>

#include "base/Unicode.h"
#include "models/app/AppModel.h"
#include "models/app/Preferences.h"

namespace quillmere {

namespace {

// How long the copy toast stays alone before the archive's Undo toast
// replaces it.
constexpr auto kCopiedCodeArchiveDelay = std::chrono::milliseconds(1400);
// The reader's card shows its own "Copied" first.
constexpr auto kCardCodeArchiveDelay = std::chrono::milliseconds(1200);

bool archivesUsedCodes(bool isDemo) { return !isDemo && Preferences::archiveUsedCodes(); }

}  // namespace

void AppModel::copyCode(const std::string& code, const ThreadSummary& thread, ConversationCommand archive) {
  desktop_->copyToClipboard(Unicode::removingWhiteSpace(code));
  if (!archivesUsedCodes(isDemo_)) {
    showToast("Code copied", "doc.on.doc.fill", Tone::success);
    return;
  }
  showToast("Code copied. The mail it came in is archived.", "doc.on.doc.fill", Tone::success);
  QPointer<AppModel> self(this);
  codeArchives_.push_back(timers_->start(kCopiedCodeArchiveDelay, [self, thread, archive = std::move(archive)] {
    if (self) archive(*self, thread);
  }));
}

void AppModel::archiveAfterCodeCopied(const ThreadSummary& thread, ConversationCommand archive) {
  if (!archivesUsedCodes(isDemo_)) return;
  QPointer<AppModel> self(this);
  codeArchives_.push_back(timers_->start(kCardCodeArchiveDelay, [self, thread, archive = std::move(archive)] {
    if (self && self->openThread() && self->openThread()->id() == thread.id()) archive(*self, thread);
  }));
}

}  // namespace quillmere
