/*
 * Turns a list of conversations into table rows (headers, conversations, sender bundles) and
 * compares such rows across rebuilds. buildRows takes the pinned conversations out first, cuts the
 * rest into runs of one date title, then groups each run by sender, recording in BundleMembership
 * which bundle took which conversation. rowKey and sameRowKey tell whether two rows stand for the
 * same thing, row equality whether their contents match too. matchRows uses both to find what the
 * shorter of two lists lacks.
 */
#include "models/list/ThreadTable.h"

#include "base/ASCII.h"
#include "base/Unicode.h"
#include "models/base/DateTexts.h"

namespace quillmere {

namespace {

// An address as bundles compare senders. Mail addresses are nearly always
// ASCII, which skips the Unicode case mapping.
std::string senderKey(const std::string& email) {
  for (unsigned char c : email)
    if (c >= 0x80) return Unicode::lowercased(email);
  return asciiLowercased(email);
}

// Identity, not equality: two summaries of one conversation with different subjects pass here,
// which is how a changed row is told from a replaced one.
bool sameThread(const ThreadSummary& a, const ThreadSummary& b) {
  return a.accountID == b.accountID && a.threadKey == b.threadKey;
}

}  // namespace

bool ThreadTable::Bundle::operator==(const Bundle& other) const {
  if (key != other.key || sender != other.sender || isExpanded != other.isExpanded ||
      threads.size() != other.threads.size())
    return false;
  // Pointers are compared first: two builds over one list share them for the same members, which
  // spares comparing the summaries field by field.
  for (size_t i = 0; i < threads.size(); ++i)
    if (threads[i] != other.threads[i] && !(*threads[i] == *other.threads[i])) return false;
  return true;
}

// The prefix keeps a header and a bundle with the same text apart. The last line takes the bundle
// without a check, so a conversation row must not carry a null pointer: threadOf would return null
// and the row would fall through to it.
std::string rowKey(const TableRow& row) {
  if (auto* header = std::get_if<ThreadTable::Header>(&row)) return "h|" + header->title;
  if (auto* thread = threadOf(row)) return "t|" + thread->id();
  return "b|" + bundleIn(row)->key;
}

// The case test comes first, so the later branches can read `b` as the same case as `a` without
// checking.
bool sameRowKey(const TableRow& a, const TableRow& b) {
  if (a.index() != b.index()) return false;
  if (auto* header = std::get_if<ThreadTable::Header>(&a)) return header->title == std::get<ThreadTable::Header>(b).title;
  if (auto* thread = threadOf(a)) return sameThread(*thread, *threadOf(b));
  return bundleIn(a)->key == bundleIn(b)->key;
}

double rowHeight(const std::vector<TableRow>& rows, size_t index, bool isCompact) {
  // ThreadTableModel repeats these four heights in its own constants and in rowTop; a change here
  // has to be made there too.
  if (index < rows.size() && isHeader(rows[index])) return index == 0 ? 30 : 44;
  return isCompact ? 56 : 76;
}

void BundleMembership::add(const ThreadTable::Bundle& bundle) {
  keys_.push_back(bundle.key);
  // Conversations store the position of their key, not a copy: a bundle of five adds one key and
  // five numbers.
  for (const auto* thread : bundle.threads) of_[thread] = static_cast<std::uint32_t>(keys_.size() - 1);
}

const std::string* BundleMembership::keyOf(const ThreadSummary* thread) const {
  auto found = of_.find(thread);
  return found == of_.end() ? nullptr : &keys_[found->second];
}

const std::string* BundleMembership::keyOf(const std::string& id) const {
  for (const auto& [thread, key] : of_)
    if (thread->id() == id) return &keys_[key];
  return nullptr;
}

std::unordered_map<std::string, std::string> BundleMembership::byID() const {
  std::unordered_map<std::string, std::string> out;
  for (const auto& [thread, key] : of_) out[thread->id()] = keys_[key];
  return out;
}

std::vector<TableRow> buildRows(const std::vector<ThreadSummary>& threads, const RowBuildOptions& options,
                                BundleMembership& bundleOf) {
  using Header = ThreadTable::Header;
  using Thread = ThreadTable::Thread;
  bundleOf.clear();
  std::vector<TableRow> rows;
  if (!options.showsSections) {
    rows.reserve(threads.size());
    for (const auto& thread : threads) rows.emplace_back(Thread{&thread});
    return rows;
  }

  static const std::set<std::string> kNone;
  const auto& pinned = options.pinnedIDs ? *options.pinnedIDs : kNone;
  const auto& expanded = options.expandedBundles ? *options.expandedBundles : kNone;
  // Pins are few: compared in place rather than by building every id.
  std::vector<const ThreadSummary*> pinnedRows;
  std::vector<bool> isPinned(threads.size(), false);
  if (!pinned.empty()) {
    for (size_t i = 0; i < threads.size(); ++i) {
      const ThreadSummary& thread = threads[i];
      for (const auto& id : pinned) {
        // With account "acct" and key "a" the id is "acct|a", 4 + 1 + 1 = 6 characters. The length
        // is checked first, which keeps the `|` lookup and the second compare inside the id.
        if (id.size() == thread.accountID.size() + 1 + thread.threadKey.size() && id[thread.accountID.size()] == '|' &&
            id.compare(0, thread.accountID.size(), thread.accountID) == 0 &&
            id.compare(thread.accountID.size() + 1, std::string::npos, thread.threadKey) == 0) {
          isPinned[i] = true;
          pinnedRows.push_back(&thread);
          break;
        }
      }
    }
  }

  // Sections: runs of consecutive conversations with one title. Titles
  // depend on the day alone, and lists run newest first, so one title is
  // worked out per day met.
  DateSections sections(options.now, options.calendar);
  struct Section {
    const std::string* title;
    size_t begin, end;  // into `members`
  };
  std::vector<const ThreadSummary*> members;
  members.reserve(threads.size());
  std::vector<Section> runs;
  for (size_t i = 0; i < threads.size(); ++i) {
    if (isPinned[i]) continue;
    const std::string& title = sections.title(threads[i].date);
    // `begin` and `end` start equal, and `end` grows with each member. A pinned conversation
    // skipped above leaves no gap, since positions count members, not threads.
    if (runs.empty() || *runs.back().title != title) runs.push_back({&title, members.size(), members.size()});
    members.push_back(&threads[i]);
    runs.back().end = members.size();
  }

  // Every row at once: growing the rows would move all of them.
  rows.reserve(threads.size() + runs.size() + 1);
  if (!pinnedRows.empty()) {
    rows.emplace_back(Header{"Pinned"});
    for (const auto* thread : pinnedRows) rows.emplace_back(Thread{thread});
  }

  // Senders by address in lower case: the address itself when it has no
  // capital (nearly always), else a lowered copy kept here.
  std::vector<std::string> lowered;
  std::vector<std::string_view> senders;
  if (options.bundlesSenders) {
    senders.resize(members.size());
    lowered.reserve(64);
    std::vector<std::pair<size_t, std::string>> pending;
    for (size_t i = 0; i < members.size(); ++i) {
      const std::string& email = members[i]->sender.email;
      bool plain = true;
      for (unsigned char c : email)
        if ((c >= 'A' && c <= 'Z') || c >= 0x80) plain = false;
      if (plain)
        senders[i] = email;
      else
        pending.emplace_back(i, senderKey(email));
    }
    // The room must be there before the first view is taken: if `lowered` grew, its strings would
    // move, and views of short ones, whose characters may lie inside the string object, would
    // dangle.
    lowered.reserve(pending.size());
    for (auto& [index, text] : pending) {
      lowered.push_back(std::move(text));
      senders[index] = lowered.back();
    }
  }

  std::unordered_map<std::string_view, std::uint32_t> groupOf;
  std::vector<std::vector<const ThreadSummary*>> groups;
  std::vector<std::uint32_t> memberGroup;
  for (const auto& run : runs) {
    const std::string& title = *run.title;
    rows.emplace_back(Header{title});
    if (!options.bundlesSenders) {
      for (size_t i = run.begin; i < run.end; ++i) rows.emplace_back(Thread{members[i]});
      continue;
    }
    groupOf.clear();
    size_t used = 0;
    memberGroup.resize(run.end - run.begin);
    // Senders a, b, a give groups {a1, a2} and {b} and memberGroup 0, 1, 0. The vectors in
    // `groups` are reused from run to run; `used` tells how many belong to this one.
    for (size_t i = run.begin; i < run.end; ++i) {
      auto [found, isNew] = groupOf.try_emplace(senders[i], static_cast<std::uint32_t>(used));
      if (isNew) {
        if (groups.size() <= used) groups.emplace_back();
        groups[used++].clear();
      }
      groups[found->second].push_back(members[i]);
      memberGroup[i - run.begin] = found->second;
    }
    for (size_t i = run.begin; i < run.end; ++i) {
      const auto& group = groups[memberGroup[i - run.begin]];
      if (group.size() < 2) {
        rows.emplace_back(Thread{members[i]});
        continue;
      }
      if (group.front() != members[i]) continue;  // part of the bundle made at its first conversation
      ThreadTable::Bundle bundle;
      bundle.key.reserve(title.size() + 1 + senders[i].size());
      bundle.key.append(title).append("|").append(senders[i]);
      bundle.sender = members[i]->sender;
      bundle.threads = group;
      bundle.isExpanded = expanded.count(bundle.key) > 0;
      bundleOf.add(bundle);
      // Copied before the move below. `group` stays whole, because the bundle took a copy of it.
      const bool isExpanded = bundle.isExpanded;
      rows.push_back(bundleRow(std::move(bundle)));
      if (isExpanded)
        for (const auto* member : group) rows.emplace_back(Thread{member});
    }
  }
  return rows;
}

std::optional<RowMatch> matchRows(const std::vector<TableRow>& longer, const std::vector<TableRow>& shorter) {
  if (shorter.size() >= longer.size()) return std::nullopt;
  RowMatch match;
  match.left.reserve(longer.size() - shorter.size());
  // Longer a, b, c against shorter a, c': a matches, b is left over as position 1, and c pairs
  // with c' as the changed pair (2, 1).
  size_t j = 0;
  for (size_t i = 0; i < longer.size(); ++i) {
    // Equal rows have equal keys: the keys alone are compared only for the
    // few rows that differ.
    if (j < shorter.size() && longer[i] == shorter[j]) {
      ++j;
    } else if (j < shorter.size() && sameRowKey(longer[i], shorter[j])) {
      match.changed.emplace_back(i, j);
      ++j;
    } else {
      match.left.push_back(i);
    }
  }
  if (j != shorter.size()) return std::nullopt;
  return match;
}

}  // namespace quillmere
