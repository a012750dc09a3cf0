#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "model/Address.h"
#include "model/Date.h"
#include "model/ThreadSummary.h"
#include "models/app/ThemePalette.h"
#include "models/commands/Command.h"
#include "store/FolderRecord.h"
#include "text/Calendar.h"

namespace quillmere {

// The colour and name of a conversation's account, shown on its row when
// several accounts are listed together.
struct AccountBadge {
  ColorPair color;
  std::string name;

  bool operator==(const AccountBadge& other) const {
    return color.light == other.color.light && color.dark == other.color.dark && name == other.name;
  }
};

// A value the parent owns and the table reads and writes (the selection).
template <typename T>
struct Binding {
  std::function<T()> get;
  std::function<void(T)> set;
};

// What the list pane hands the conversation table on every redraw: the
// conversations in the order to show them, the switches that shape the
// rows, the selection bindings and the callbacks the table reports to. The
// table calls the callbacks of the latest value it was given.
struct ThreadTable {
  // The conversations are shared with the rows built from them, which
  // point into the list instead of copying it.
  using ThreadList = std::shared_ptr<const std::vector<ThreadSummary>>;

  ThreadList threads = std::make_shared<const std::vector<ThreadSummary>>();
  // The application model's list version; rows are rebuilt only when it or
  // a switch of the rows (sections, density, bundling, badges) changed.
  std::int64_t version = 0;
  // The one selected conversation's id, and the ids while two or more are
  // selected (empty otherwise).
  Binding<std::optional<std::string>> selection;
  Binding<std::set<std::string>> multiSelection;
  bool showsRecipients = false;
  bool showsInboxAction = false;
  bool showsSections = true;
  std::set<std::string> pinnedIDs;
  bool isCompact = false;
  bool bundlesSenders = false;
  std::unordered_map<std::string, AccountBadge> accountBadges;
  // The folders offered under "Move To" and "Add Label", and whether the
  // conversation's account files by labels (the context menu's).
  std::function<std::vector<FolderRecord>(const ThreadSummary&)> moveTargets;
  std::function<bool(const ThreadSummary&)> usesLabels;
  // One key press; true when handled.
  std::function<bool(const std::string&)> onKey;
  // A command of the registry on a row's conversation.
  std::function<void(const CommandCall&, const ThreadSummary&)> onAction;
  // Asked for more conversations when a row near the end is shown.
  std::function<void()> onNearEnd;
  std::function<void(const std::vector<ThreadSummary>&)> onArchiveBundle;

  // A section title ("Pinned" or a date section).
  struct Header {
    std::string title;
    bool operator==(const Header&) const = default;
  };
  // One conversation; points into the list the rows were built from.
  struct Thread {
    const ThreadSummary* thread = nullptr;
    bool operator==(const Thread& other) const { return thread == other.thread || *thread == *other.thread; }
  };
  // Several conversations of one sender in one section: `sender` is the
  // first one's, `threads` all of them in list order (never empty).
  struct Bundle {
    std::string key;
    Address sender;
    std::vector<const ThreadSummary*> threads;
    bool isExpanded = false;
    bool operator==(const Bundle& other) const;
  };
  // A bundle row, shared: rows stay small to copy and compare.
  struct BundleRef {
    std::shared_ptr<const Bundle> bundle;
    bool operator==(const BundleRef& other) const { return bundle == other.bundle || *bundle == *other.bundle; }
  };
  // Equal when the same case with equal contents: a conversation whose
  // summary changed in any field makes its row unequal.
  using Row = std::variant<Header, Thread, BundleRef>;
};

using TableRow = ThreadTable::Row;

// "h|" + title, "t|" + conversation id, "b|" + bundle key: what identifies
// a row across rebuilds.
std::string rowKey(const TableRow& row);
// The same comparison without building the text.
bool sameRowKey(const TableRow& a, const TableRow& b);

inline const ThreadTable::Bundle* bundleIn(const TableRow& row) {
  auto* ref = std::get_if<ThreadTable::BundleRef>(&row);
  return ref ? ref->bundle.get() : nullptr;
}
inline TableRow bundleRow(ThreadTable::Bundle bundle) {
  return ThreadTable::BundleRef{std::make_shared<const ThreadTable::Bundle>(std::move(bundle))};
}
inline bool isHeader(const TableRow& row) { return std::holds_alternative<ThreadTable::Header>(row); }
inline const ThreadSummary* threadOf(const TableRow& row) {
  auto* thread = std::get_if<ThreadTable::Thread>(&row);
  return thread ? thread->thread : nullptr;
}
// Only conversation rows can be selected; headers are the group rows.
inline bool isSelectable(const TableRow& row) { return threadOf(row) != nullptr; }

// Points: 30 for a header in the first row, 44 for any other header, 56 for
// other rows when compact, else 76.
double rowHeight(const std::vector<TableRow>& rows, size_t index, bool isCompact);

// What a build needs besides the conversations.
struct RowBuildOptions {
  bool showsSections = true;
  bool bundlesSenders = false;
  const std::set<std::string>* pinnedIDs = nullptr;
  const std::set<std::string>* expandedBundles = nullptr;
  // The time every title of one build is made for.
  Date now;
  Calendar calendar = Calendar("UTC", Calendar::kMonday, "en_US");
};

// Which bundle each bundled conversation of the rows belongs to, expanded
// or not (by the conversation as the rows point to it).
class BundleMembership {
 public:
  void clear() {
    keys_.clear();
    of_.clear();
  }
  void add(const ThreadTable::Bundle& bundle);
  // The bundle key of a conversation of the rows, or null.
  const std::string* keyOf(const ThreadSummary* thread) const;
  // The same by conversation id (a walk over the bundled ones).
  const std::string* keyOf(const std::string& id) const;
  // Every bundled conversation's id with its key.
  std::unordered_map<std::string, std::string> byID() const;

 private:
  std::vector<std::string> keys_;
  std::unordered_map<const ThreadSummary*, std::uint32_t> of_;
};

// Turns the conversations into rows: without sections one row each; else
// the "Pinned" section, then runs of one date-section title, each with its
// bundles of a sender's two or more conversations (keyed "<title>|<address
// lower-cased>", listed below their bundle while expanded). Rewrites
// `bundleOf`. The rows point into `threads`, which must outlive them.
std::vector<TableRow> buildRows(const std::vector<ThreadSummary>& threads, const RowBuildOptions& options,
                                BundleMembership& bundleOf);

// `shorter` matched against `longer` in order, each key of `shorter` taking
// the first equal key after the previous match: the positions of `longer`
// left over, and the matched pairs (position in `longer`, in `shorter`)
// whose rows differ. Rows are compared once, in the same pass.
struct RowMatch {
  std::vector<size_t> left;
  std::vector<std::pair<size_t, size_t>> changed;
};
// Absent when `shorter` is not shorter or not all of it matched.
std::optional<RowMatch> matchRows(const std::vector<TableRow>& longer, const std::vector<TableRow>& shorter);

}  // namespace quillmere
