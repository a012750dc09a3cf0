#include "net/imap/FetchAnswer.h"

#include <limits>

namespace quillmere::imap {
namespace {

// Whether a summary holds everything asked for, so no later line of the
// server's can add to it. A message read only in part stays open.
bool holdsAll(const MessageSummary& summary, const FetchItems& items) {
  return summary.uid && summary.unreadable.empty() && (!items.flags || summary.flags) &&
         (!items.envelope || summary.envelope) && (!items.internalDate || summary.internalDate) &&
         (!items.size || summary.size) && (!items.bodyStructure || summary.bodyStructure) &&
         (!items.fullHeader || !summary.headers.fields().empty());
}

void mergeInto(MessageSummary& summary, MessageSummary more) {
  if (more.uid) summary.uid = more.uid;
  if (more.flags) summary.flags = std::move(more.flags);
  if (more.internalDate) summary.internalDate = more.internalDate;
  if (more.size) summary.size = more.size;
  if (more.envelope) summary.envelope = std::move(more.envelope);
  if (more.bodyStructure) {
    summary.bodyStructure = std::move(more.bodyStructure);
    summary.parts = std::move(more.parts);
  }
  if (!more.headers.fields().empty()) summary.headers = std::move(more.headers);
  if (!more.unreadable.empty()) {
    summary.unreadable += summary.unreadable.empty() ? "" : "; ";
    summary.unreadable += more.unreadable;
  }
}

}  // namespace

std::string fetchItemList(const FetchItems& items) {
  std::string list = "(UID";
  if (items.flags) list += " FLAGS";
  if (items.envelope) list += " ENVELOPE";
  if (items.internalDate) list += " INTERNALDATE";
  if (items.size) list += " RFC822.SIZE";
  if (items.bodyStructure) list += " BODYSTRUCTURE";
  if (items.fullHeader) list += " BODY.PEEK[HEADER]";
  list += ")";
  return list;
}

std::string FetchAnswer::Set::text() const {
  return std::to_string(first) + ":" + (last == UINT32_MAX ? std::string("*") : std::to_string(last));
}

FetchAnswer::FetchAnswer(Set set, FetchItems items, uint64_t messages, size_t groupSize, Group take)
    : set_(set),
      items_(items),
      messages_(messages),
      groupSize_(std::max<size_t>(groupSize, 1)),
      heldBack_(groupSize_ > std::numeric_limits<size_t>::max() / 4 ? groupSize_ : groupSize_ * 4),
      take_(std::move(take)) {}

FetchAnswer::Added FetchAnswer::add(FetchData data) {
  auto known = bySequence_.find(data.sequenceNumber);
  bool inSet = set_.byUID ? data.uid && set_.holds(*data.uid) : set_.holds(data.sequenceNumber);
  if (!inSet && set_.byUID && set_.last == UINT32_MAX && data.uid && (!lastBelow_ || *lastBelow_ == *data.uid)) {
    // "n:*" names the highest UID even when it is below n: the server's
    // last message is of the set, once.
    lastBelow_ = data.uid;
    inSet = true;
  }
  Added added = Added::more;
  if (!inSet) {
    // Another message's data. A flag update, which a server may send at
    // any time, or more of a message already answered, is what it is;
    // anything else was not asked for.
    const bool update = set_.byUID && !data.uid;
    if (!update || (known == bySequence_.end() && unsolicited_ >= messages_)) return Added::dropped;
    if (known == bySequence_.end()) ++unsolicited_;
  } else if (known == bySequence_.end()) {
    if (++answered_ > messages_) return Added::tooManyMessages;
    added = Added::newMessage;
  }
  auto [found, isNew] = bySequence_.try_emplace(data.sequenceNumber, std::nullopt);
  if (!isNew && found->second) {
    mergeInto(open_[*found->second], MessageSummary::from(std::move(data)));
  } else {
    found->second = open_.size();
    open_.push_back(MessageSummary::from(std::move(data)));
  }
  if (open_.size() >= heldBack_) handOut(false);
  else if (open_.size() >= groupSize_) handOut(true);
  return added;
}

void FetchAnswer::handOut(bool finishedOnly) {
  size_t finished = open_.size();
  if (finishedOnly) {
    finished = 0;
    while (finished < open_.size() && holdsAll(open_[finished], items_)) ++finished;
    if (finished < groupSize_) return;
  }
  std::vector<MessageSummary> group(std::make_move_iterator(open_.begin()),
                                    std::make_move_iterator(open_.begin() + static_cast<std::ptrdiff_t>(finished)));
  open_.erase(open_.begin(), open_.begin() + static_cast<std::ptrdiff_t>(finished));
  for (auto& [sequence, at] : bySequence_) {
    if (!at) continue;
    if (*at < finished) at.reset();
    else *at -= finished;
  }
  take_(std::move(group));
}

void FetchAnswer::finish() {
  take_(std::move(open_));
  open_.clear();
}

}  // namespace quillmere::imap
