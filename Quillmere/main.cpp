#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <span>
#include <system_error>

#include "agent/MCPServer.h"
#include "app/ApplicationModule.h"
#include "app/LaunchOptions.h"

namespace {

// The windowed mode, from the module installed beside this executable
// (never from the working folder or a search path).
int runApplication(int argc, char** argv, const quillmere::LaunchOptions& options) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    std::fprintf(stderr, "Quillmere couldn't find its own program file: %s\n", error.message().c_str());
    return 1;
  }
  const auto module = self.parent_path() / kQuillmereApplicationModule;
  // Lazy: of the module's thousands of calls into its libraries, a start
  // makes few, and binding each as it is first made spares the loader
  // looking all of them up before the window (a third of the load's CPU).
  void* handle = ::dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "Quillmere couldn't load its application (%s). This build may have been made without it.\n",
                 ::dlerror());
    return 1;
  }
  auto run = reinterpret_cast<QuillmereRunApplication>(::dlsym(handle, kQuillmereRunApplication));
  if (!run) {
    std::fprintf(stderr, "Quillmere's application module is damaged: %s\n", ::dlerror());
    return 1;
  }
  return run(argc, argv, options.demo ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = quillmere::LaunchOptions::parse(std::span<char* const>(argv, static_cast<size_t>(argc)));
  // The agent mode serves the protocol and nothing else: no application
  // object, no window, no platform plugin, no settings written.
  if (options.agentMode) {
    return quillmere::runAgentServer(STDIN_FILENO, STDOUT_FILENO, quillmere::MCPServer::standardEnvironment(),
                                     /*endsProcess=*/true);
  }
  return runApplication(argc, argv, options);
}
