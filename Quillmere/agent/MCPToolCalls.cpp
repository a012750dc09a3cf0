// The four tools over the read-only store.
#include "agent/MCPServer.h"

namespace quillmere {

MCPServer::ToolResult MCPServer::runTool(const std::string& name, const nlohmann::json& arguments, Store& store) {
  return {"Unknown tool " + name + ".", true};
}

}  // namespace quillmere
