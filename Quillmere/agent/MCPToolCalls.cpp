// The four tools over the read-only store.
#include "agent/MCPServer.h"
#include "store/ThreadQuery.h"

namespace quillmere {
namespace {

std::string stringArgument(const nlohmann::json& arguments, const char* name) {
  auto value = arguments.find(name);
  return value != arguments.end() && value->is_string() ? value->get<std::string>() : "";
}

// Whether `search` leaves the store anything to search by. A word of no
// letter or digit ("🙂", "???") stays a term that the text index cannot
// match and the store skips, so without a filter beside it the newest mail
// would come back as matches.
bool searchesAnything(const SearchQuery& search) {
  if (search.ftsMatch()) return true;
  SearchQuery filters = search;
  filters.terms.clear();
  filters.from.clear();
  filters.to.clear();
  filters.subject.clear();
  return !filters.isEmpty();
}

}  // namespace

MCPServer::ToolResult MCPServer::runTool(const std::string& name, const nlohmann::json& arguments, Store& store) {
  const int limit = listSize(arguments);
  const Date now = environment_.clock();
  const auto inbox = ThreadQuery::Scope::role(FolderRole::inbox);

  if (name == "search_mail") {
    std::string text = stringArgument(arguments, "query");
    auto search = SearchQuery::parse(text, now, environment_.calendar());
    if (!searchesAnything(search)) return {"Give a search query.", true};
    auto threads = store.threads(ThreadQuery(inbox, std::nullopt, false, std::move(search), std::nullopt, limit), now);
    return {formatThreads(threads, store, "Nothing matched \u201C" + text + "\u201D."), false};
  }
  if (name == "list_unread") {
    auto peopleOnly = arguments.find("people_only");
    bool people = peopleOnly != arguments.end() && peopleOnly->is_boolean() && peopleOnly->get<bool>();
    auto category = people ? std::optional(MailCategory::people) : std::nullopt;
    auto threads = store.threads(ThreadQuery(inbox, std::nullopt, true, SearchQuery(), category, limit), now);
    return {formatThreads(threads, store, "Nothing unread."), false};
  }
  if (name == "list_waiting") {
    auto threads =
        store.threads(ThreadQuery(ThreadQuery::Scope::waiting(), std::nullopt, false, SearchQuery(), std::nullopt, limit), now);
    return {formatThreads(threads, store, "No conversations are waiting for a reply."), false};
  }
  if (name == "read_thread") {
    std::string id = stringArgument(arguments, "id");
    auto bar = id.find('|');
    if (bar == std::string::npos) return {"That isn't a conversation id. Use one from search_mail or list_unread.", true};
    auto messages = store.messages(id.substr(0, bar), id.substr(bar + 1), false);
    if (messages.empty()) return {"No conversation has that id.", true};
    return {formatThread(messages), false};
  }
  return {"Unknown tool " + name + ".", true};
}

}  // namespace quillmere
