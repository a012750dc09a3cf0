/*
 * Runs a Python SMTP server as a child process and reads back the mail it accepted. The
 * constructor spawns the script with its options as arguments and waits for a line naming its
 * port. The pipe to the child's standard input then stays open as the signal to keep running, and
 * the destructor closes it to stop the server. Messages travel through numbered files in the
 * temporary folder, which received() parses afresh on each call.
 */
#include "tests/support/SmtpServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace quillmere::testing {
namespace {

// A file that can't be opened gives an empty string, not an error.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// Reads the first line the server prints, waiting at most `limit`.
std::string readFirstLine(int descriptor, std::chrono::milliseconds limit) {
  // One deadline covers the whole line, so a server that prints in small pieces can't extend the
  // wait.
  auto deadline = std::chrono::steady_clock::now() + limit;
  std::string line;
  while (line.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd entry{descriptor, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check, which ends the loop once
    // no time is left.
    if (poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[256];
    ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count <= 0) break;
    line.append(buffer, static_cast<size_t>(count));
  }
  // Without a line feed, find gives npos and whatever arrived is returned, possibly nothing.
  return line.substr(0, line.find('\n'));
}

}  // namespace

SmtpServer::SmtpServer() : SmtpServer(Options{}) {}

SmtpServer::SmtpServer(Options options) : options_(std::move(options)) {
  // The argument of value_or is evaluated either way, so the shared CA is created even when the
  // options bring a certificate.
  auto certificate = options_.certificate.value_or(TestCA::shared().localhost());
  std::vector<std::string> arguments = {
      "/usr/bin/python3", std::string(QUILLMERE_SOURCE_DIR) + "/tests/support/smtp_server.py",
      "--directory", dir_.path().string(),
      "--mode", options_.mode == Mode::tls ? "tls" : options_.mode == Mode::plain ? "plain" : "starttls",
      "--cert", certificate.certificateFile.string(),
      "--key", certificate.keyFile.string(),
      "--user", options_.user,
      "--password", options_.password,
      "--token", options_.token,
      "--size-limit", std::to_string(options_.sizeLimit)};
  for (const auto& mechanism : options_.excludedMechanisms) {
    arguments.push_back("--exclude-mechanism");
    arguments.push_back(mechanism);
  }
  // These pointers lead into the strings of `arguments`, which must stay unchanged until the
  // spawn.
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int toServer[2], fromServer[2];
  // Close-on-exec keeps the child from inheriting the write end of its own input, which would stop
  // it from ever seeing that input end. The copies that adddup2 makes on 0 and 1 don't carry the
  // flag.
  if (pipe2(toServer, O_CLOEXEC) != 0 || pipe2(fromServer, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  auto logFile = dir_ / "server.log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toServer[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromServer[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(toServer[0]);
  ::close(fromServer[1]);
  input_ = toServer[1];
  // A constructor that throws gets no destructor call, so both failure paths clean up by hand.
  if (spawned != 0) {
    ::close(fromServer[0]);
    ::close(input_);
    throw std::runtime_error("could not start " + arguments[0]);
  }
  std::string line = readFirstLine(fromServer[0], std::chrono::seconds(20));
  ::close(fromServer[0]);
  // The prefix is 10 characters long: "LISTENING 40123" gives port 40123. With any other line
  // port_ stays 0, which counts as a failed start.
  if (line.rfind("LISTENING ", 0) == 0) port_ = std::stoi(line.substr(10));
  if (port_ == 0) {
    ::close(input_);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("the test SMTP server did not start: " + readFile(logFile));
  }
}

SmtpServer::~SmtpServer() {
  ::close(input_);  // the server stops when its input ends
  // Allows about 2 seconds (100 waits of 20 ms) for a clean exit before killing. Either way the
  // child is reaped before dir_ is destroyed and its folder removed.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

std::vector<SmtpServer::Received> SmtpServer::received() const {
  std::vector<Received> result;
  // Files count from 1 (1.json with 1.eml), and the first missing envelope ends the list, so a gap
  // would hide later messages.
  for (int number = 1;; ++number) {
    auto stem = dir_ / std::to_string(number);
    auto envelopeFile = stem;
    envelopeFile += ".json";
    auto dataFile = stem;
    dataFile += ".eml";
    if (!std::filesystem::exists(envelopeFile)) break;
    auto envelope = nlohmann::json::parse(readFile(envelopeFile));
    Received message;
    // value() falls back to the default only when the key is absent; a value of the wrong type
    // throws.
    message.mailFrom = envelope.value("mailFrom", "");
    message.recipients = envelope.value("rcptTos", std::vector<std::string>{});
    message.mailOptions = envelope.value("mailOptions", std::vector<std::string>{});
    message.login = envelope.value("login", "");
    message.mechanism = envelope.value("mechanism", "");
    message.tls = envelope.value("tls", false);
    message.data = readFile(dataFile);
    result.push_back(std::move(message));
  }
  return result;
}

}  // namespace quillmere::testing
