/*
 * Runs a private message bus and a keyring daemon as child processes and steers them for tests.
 * The constructor writes the bus configuration, starts the bus, reads its address from the bus's
 * output, starts the keyring with that address and polls until the keyring answers. The two refuse
 * switches work by rewriting the configuration and asking the running bus to reload it. The
 * destructor stops the children in reverse order.
 */
#include "tests/support/KeyringSession.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <libsecret/secret.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quillmere::testing {
namespace {

// Starts program with its standard input and output on pipes; the child dies
// with the test process even when that one crashes.
pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, int* input,
            int* output) {
  // O_CLOEXEC keeps these descriptors out of the started program; the copies dup2 makes on 0 and 1
  // don't carry the flag, so they stay open there.
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<char*> argv, envp;
  // The pointers refer to the caller's strings, which outlive the fork. The first argument must be
  // a full path, as execve does not search PATH.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  for (const auto& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);
  pid_t parent = getpid();
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died before prctl took effect, and then no signal would come. A changed
    // parent id reveals that.
    if (getppid() != parent) _exit(1);
    dup2(in[0], 0);
    dup2(out[1], 1);
    execve(argv[0], argv.data(), envp.data());
    // Reached when execve fails. _exit skips the exit handlers and stream buffers copied from the
    // test process, and the caller sees the output pipe end.
    _exit(127);
  }
  // The child's ends are closed here so that the parent sees end-of-file once the child has gone.
  // The other two ends pass to the caller, who must close them.
  close(in[0]);
  close(out[1]);
  *input = in[1];
  *output = out[0];
  return child;
}

void stop(pid_t& child) {
  // The guard matters: kill with -1 would signal all processes the user may signal. Setting child
  // to -1 below makes a second call do nothing.
  if (child <= 0) return;
  kill(child, SIGTERM);
  // Collects the exit status, so no zombie is left, and makes sure the child has ended before the
  // next one is stopped.
  waitpid(child, nullptr, 0);
  child = -1;
}

std::string readLine(int fd, std::chrono::seconds limit) {
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + limit;
  char c;
  while (std::chrono::steady_clock::now() < deadline) {
    // Takes one byte at a time so that nothing after the newline is consumed. If the output ends
    // first, what came so far is returned, possibly nothing.
    ssize_t n = read(fd, &c, 1);
    if (n <= 0 || c == '\n') break;
    line += c;
  }
  return line;
}

}  // namespace

KeyringSession& KeyringSession::shared() {
  // Built on the first call; if the constructor throws, the next call tries again.
  static KeyringSession session;
  return session;
}

KeyringSession::KeyringSession() {
  const auto root = dir_.path();
  std::filesystem::create_directories(root / "run");
  std::filesystem::create_directories(root / "data");
  // The runtime directory holds the bus socket and is open to its owner alone.
  chmod((root / "run").c_str(), 0700);
  writeConfig();

  int input, output;
  // With --nofork the process id from spawn stays that of the daemon, which stop() needs.
  // Descriptor 1 is the pipe, so the address arrives in output.
  bus_ = spawn({"/usr/bin/dbus-daemon", "--nofork", "--config-file=" + (root / "bus.conf").string(), "--print-address=1"},
               {"PATH=/usr/bin:/bin"}, &input, &output);
  close(input);
  address_ = readLine(output, std::chrono::seconds(10));
  close(output);
  if (address_.empty()) throw std::runtime_error("dbus-daemon did not start");

  const std::vector<std::string> environment = {
      "PATH=/usr/bin:/bin", "HOME=" + root.string(), "XDG_DATA_HOME=" + (root / "data").string(),
      "XDG_RUNTIME_DIR=" + (root / "run").string(), "DBUS_SESSION_BUS_ADDRESS=" + address_};
  keyring_ = spawn({"/usr/bin/gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, environment,
                   &input, &output);
  (void)!write(input, "test-keyring-password", 21);
  // The daemon reads the unlock password up to end-of-file, so closing the pipe is what completes
  // it.
  close(input);
  close(output);

  // Ready once the service is on the bus and its login keyring, unlocked
  // with the password above, is the default collection.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    std::string alias;
    // Until the service is up the call fails and leaves alias empty; "/" is the Secret Service's
    // answer for an alias with no collection. Both mean try again.
    callBus("ReadAlias", "default", &alias);
    if (!alias.empty() && alias != "/") break;
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("gnome-keyring-daemon did not start");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  // Set after the wait, so a keyring that fails to start leaves the process's own bus address as
  // it was.
  setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  sessionConnection_ = std::make_unique<SessionConnectionHold>();
}

KeyringSession::~KeyringSession() {
  // Drops libsecret's shared service proxy while the daemons still run. The keyring then stops
  // before the bus it is connected to.
  secret_service_disconnect();
  stop(keyring_);
  stop(bus_);
  sessionConnection_.reset();
}

void KeyringSession::writeConfig() {
  const auto root = dir_.path();
  // Written under another name and renamed over the old file, which is atomic, so the bus can't
  // read a half-written configuration.
  std::ofstream file(root / "bus.conf.new", std::ios::trunc);
  file << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
          "<busconfig>\n"
          "  <type>session</type>\n"
          "  <listen>unix:path="
       << (root / "run" / "bus").string()
       << "</listen>\n"
          "  <auth>EXTERNAL</auth>\n"
          "  <policy context=\"default\">\n"
          "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
          "    <allow eavesdrop=\"true\"/>\n"
          "    <allow own=\"*\"/>\n";
  // In a bus policy the last matching rule wins, so the deny rules must come after the general
  // allow rules.
  if (refuseNewItems_) {
    file << "    <deny send_interface=\"org.freedesktop.Secret.Collection\" send_member=\"CreateItem\"/>\n";
  }
  if (refuseEveryCall_) file << "    <deny send_destination=\"org.freedesktop.secrets\"/>\n";
  file << "  </policy>\n</busconfig>\n";
  // Flushes the buffered text to disk before the rename puts the file in place.
  file.close();
  std::filesystem::rename(root / "bus.conf.new", root / "bus.conf");
}

void KeyringSession::refuseNewItems(bool refuse) {
  // The file is written from both flags, so changing one switch keeps the other as it was.
  refuseNewItems_ = refuse;
  writeConfig();
  callBus("ReloadConfig", nullptr, nullptr);
}

void KeyringSession::refuseEveryCall(bool refuse) {
  refuseEveryCall_ = refuse;
  writeConfig();
  callBus("ReloadConfig", nullptr, nullptr);
}

// One call on a private connection: ReloadConfig to the bus itself, or
// ReadAlias to the Secret Service (its reply path into *reply, empty on error).
void KeyringSession::callBus(const char* method, const char* argument, std::string* reply) {
  GError* error = nullptr;
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address_.c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!connection) {
    std::string text = error ? error->message : "unknown";
    g_clear_error(&error);
    throw std::runtime_error("cannot connect to the test bus: " + text);
  }
  // A null argument selects the bus itself as the target, anything else the Secret Service.
  const bool toBus = argument == nullptr;
  GVariant* result = g_dbus_connection_call_sync(
      connection, toBus ? "org.freedesktop.DBus" : "org.freedesktop.secrets",
      toBus ? "/org/freedesktop/DBus" : "/org/freedesktop/secrets",
      toBus ? "org.freedesktop.DBus" : "org.freedesktop.Secret.Service", method,
      toBus ? nullptr : g_variant_new("(s)", argument), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 25000, nullptr,
      &error);
  if (result && reply) {
    const gchar* path = nullptr;
    // "&o" lends a pointer into result, so the path has to be copied before result is released.
    g_variant_get(result, "(&o)", &path);
    *reply = path;
  }
  if (result) g_variant_unref(result);
  g_clear_error(&error);
  g_dbus_connection_close_sync(connection, nullptr, nullptr);
  g_object_unref(connection);
  // A failed ReadAlias is not an error here, since the constructor polls with it before the
  // service is up.
  if (toBus && !result) throw std::runtime_error("the test bus did not reload its configuration");
}

}  // namespace quillmere::testing
