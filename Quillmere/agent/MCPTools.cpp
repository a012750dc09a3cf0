// The tool list and the checks every tool call passes before it runs.
#include <cmath>
#include <limits>

#include "agent/MCPServer.h"

namespace quillmere {
namespace {

nlohmann::json property(const char* type, const char* description) {
  return {{"type", type}, {"description", description}};
}

// `required` names the one mandatory property. Without it the schema has no "required" key.
nlohmann::json tool(const char* name, const char* description, nlohmann::json properties,
                    std::optional<const char*> required = std::nullopt) {
  nlohmann::json schema = {{"type", "object"}, {"properties", std::move(properties)}};
  if (required) schema["required"] = nlohmann::json::array({*required});
  return {{"name", name}, {"description", description}, {"inputSchema", std::move(schema)}};
}

nlohmann::json buildTools() {
  // Shared by the three listing tools. The 20 in the text is written by hand and must match
  // kDefault in listSize.
  const auto limit = property("integer", "Maximum results, default 20");
  return nlohmann::json::array({
      tool("search_mail",
           "Search the user's email in all accounts. Supports words, from:name, to:name, subject:word, "
           "has:attachment, is:unread, before:2026-01-01, after:2026-01-01. Returns conversations with ids for "
           "read_thread.",
           {{"query", property("string", "What to search for")}, {"limit", limit}}, "query"),
      tool("list_unread", "The newest unread conversations in the inbox, newest first.",
           {{"limit", limit},
            {"people_only", property("boolean", "Only mail written by people, not newsletters or notifications")}}),
      tool("list_waiting", "Conversations where the user sent the last message and nobody has replied yet.",
           {{"limit", limit}}),
      tool("read_thread", "The full text of one conversation, oldest message first.",
           {{"id", property("string", "A conversation id from search_mail, list_unread or list_waiting")}}, "id"),
  });
}

}  // namespace

// Built at the first call and kept for the life of the program, so the reference stays valid.
const nlohmann::json& MCPServer::tools() {
  static const nlohmann::json list = buildTools();
  return list;
}

// Wrong input never fails a call: a missing or unusable limit gives 20, and whole numbers outside
// the range move to its nearest end, so 0 gives 1 and 1000 gives 100. Arguments that aren't an
// object have no "limit" to find and give 20 too.
int MCPServer::listSize(const nlohmann::json& arguments) {
  constexpr int kDefault = 20, kSmallest = 1, kLargest = 100;
  auto limit = arguments.find("limit");
  if (limit == arguments.end()) return kDefault;
  double value;
  if (limit->is_number_integer() || limit->is_number_unsigned()) {
    // is_number_integer() is true for unsigned values as well, so the getter is chosen here. Read
    // as signed, 18446744073709551615 would become -1 and end up as 1 instead of 100.
    value = limit->is_number_unsigned() ? static_cast<double>(limit->get<std::uint64_t>())
                                        : static_cast<double>(limit->get<std::int64_t>());
  } else if (limit->is_number_float() && std::isfinite(limit->get<double>()) &&
             std::trunc(limit->get<double>()) == limit->get<double>()) {
    value = limit->get<double>();  // JSON has one number type: 5.0 is the integer 5
  } else {
    return kDefault;  // strings, fractions, booleans
  }
  // Clamped while still a double, because converting something like 1e300 to int first would be
  // undefined.
  return static_cast<int>(std::clamp(value, static_cast<double>(kSmallest), static_cast<double>(kLargest)));
}

// The order matters: with sharing off the database isn't even opened, and the tool's name is
// looked at only once a store is open. Refusals and failed reads come back as results with isError
// set, whose text the model can read.
MCPServer::ToolResult MCPServer::callTool(const std::string& name, const nlohmann::json& arguments) {
  // Read afresh every time: the switch in the application governs a server
  // that is already running.
  bool sharing = false;
  // Settings that can't be read, or that lack the value, leave sharing off.
  try {
    sharing = environment_.settings.boolean("mcpEnabled").value_or(false);
  } catch (...) {
  }
  if (!sharing) return {kSharingOffText, true};
  auto store = openStore();
  if (!store) return {storeBusy_ ? kBusyDatabaseText : kNoDatabaseText, true};
  // The lambda gives the failing paths a result too, so the step after it runs whether or not the
  // tool succeeded. A busy database is told apart first, since its answer differs from the general
  // "Couldn't read mail" text.
  ToolResult result = [&]() -> ToolResult {
    try {
      return runTool(name, arguments, *store);
    } catch (const sql::DatabaseError& error) {
      if (isBusy(error)) return {kBusyDatabaseText, true};
      return {"Couldn't read mail: " + error.localizedDescription().value_or(error.what()), true};
    } catch (const Error& error) {
      return {"Couldn't read mail: " + error.localizedDescription().value_or(error.what()), true};
    } catch (const std::exception& error) {
      return {std::string("Couldn't read mail: ") + error.what(), true};
    }
  }();
  // Whatever the call found, a server that answers again keeps more of what
  // it reads from now on; should that fail, it only rereads more.
  try {
    store->writer().widenReadOnlyCache();
  } catch (const std::exception&) {
  }
  return result;
}

}  // namespace quillmere
