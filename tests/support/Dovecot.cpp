#include "tests/support/Dovecot.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <tuple>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/Loopback.h"

namespace quillmere::testing {
namespace {

namespace fs = std::filesystem;

// What Dovecot 2.3 announces after login; removedCapabilities is taken out
// of this list.
constexpr const char* kPostLoginCapabilities[] = {
    "IMAP4rev1", "SASL-IR", "LOGIN-REFERRALS", "ID", "ENABLE", "IDLE", "SORT", "SORT=DISPLAY",
    "THREAD=REFERENCES", "THREAD=REFS", "THREAD=ORDEREDSUBJECT", "MULTIAPPEND", "URL-PARTIAL", "CATENATE",
    "UNSELECT", "CHILDREN", "NAMESPACE", "UIDPLUS", "LIST-EXTENDED", "I18NLEVEL=1", "CONDSTORE", "QRESYNC",
    "ESEARCH", "ESORT", "SEARCHRES", "WITHIN", "CONTEXT=SEARCH", "LIST-STATUS", "BINARY", "MOVE",
    "SNIPPET=FUZZY", "PREVIEW=FUZZY", "PREVIEW", "STATUS=SIZE", "SAVEDATE", "LITERAL+", "NOTIFY", "SPECIAL-USE"};

enum class Greeting { ours, none, another };

// What answers on a loopback port: our server (its greeting carries the
// token), nothing yet, or another program that took the port between its
// choice and the server's start. Over TLS for the implicit-TLS port. Waits
// for the greeting until deadline.
Greeting greetingOn(int port, bool tls, const std::string& token, std::chrono::steady_clock::time_point deadline) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Greeting::none;
  auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
  timeval limit{static_cast<time_t>(std::max<long long>(left.count(), 1000) / 1000000),
                static_cast<suseconds_t>(std::max<long long>(left.count(), 1000) % 1000000)};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return Greeting::none;
  }
  SSL_CTX* context = nullptr;
  SSL* ssl = nullptr;
  std::string line;
  bool readable = true;
  if (tls) {
    // Only whose greeting it is matters here; the tests check certificates.
    context = SSL_CTX_new(TLS_client_method());
    ssl = context ? SSL_new(context) : nullptr;
    readable = ssl && SSL_set_fd(ssl, fd) == 1 && SSL_connect(ssl) == 1;
  }
  char c = 0;
  while (readable && line.size() < 1024 && c != '\n') {
    readable = ssl ? SSL_read(ssl, &c, 1) == 1 : recv(fd, &c, 1, 0) == 1;
    if (readable) line += c;
  }
  if (ssl) SSL_free(ssl);
  if (context) SSL_CTX_free(context);
  close(fd);
  if (line.find(token) != std::string::npos) return Greeting::ours;
  // Connected but silent until the deadline, or a refused handshake: a
  // server that is still starting looks the same, so only a complete line
  // that is not ours names another program.
  return line.ends_with("\n") ? Greeting::another : Greeting::none;
}

std::string userName(uid_t uid) {
  if (passwd* entry = getpwuid(uid)) return entry->pw_name;
  return std::to_string(uid);
}

std::optional<passwd> systemUser(const char* name) {
  if (passwd* entry = getpwnam(name)) return *entry;
  return std::nullopt;
}

// The "fs" layout keeps each folder as a directory below the INBOX
// directory, one level per hierarchy level. A parent that holds only
// children is not a mailbox, which the server shows as \Noselect.
std::string onDiskName(const std::string& folder, char separator) {
  std::string name = folder;
  for (auto& c : name) {
    if (c == separator) c = '/';
  }
  return name;
}

}  // namespace

Dovecot::Dovecot() : Dovecot(Options{}) {}

Dovecot::Dovecot(Options options) : options_(std::move(options)) {
  if (!options_.certificate) options_.certificate = TestCA::shared().localhost();
  if (geteuid() == 0) {
    // Dovecot will not read mail as root; "nobody" owns the mail folders.
    auto nobody = systemUser("nobody");
    mailUID_ = nobody ? nobody->pw_uid : 65534;
    mailGID_ = nobody ? nobody->pw_gid : 65534;
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  } else {
    mailUID_ = getuid();
    mailGID_ = getgid();
  }
  static std::atomic<int> instances{0};
  greetingToken_ = "quillmere-test-" + std::to_string(getpid()) + "-" + std::to_string(++instances);
  writeConfig();
  start();
}

Dovecot::~Dovecot() { stop(); }

void Dovecot::writeConfig() {
  const fs::path& root = dir_.path();
  imapPort_ = options_.imapPort && imapPort_ == 0 ? *options_.imapPort : unusedLoopbackPort();
  imapsPort_ = unusedLoopbackPort();
  while (imapsPort_ == imapPort_) imapsPort_ = unusedLoopbackPort();

  fs::create_directories(root / "run");
  fs::create_directories(root / "state");
  {
    std::ofstream users(root / "users");
    for (const auto& user : options_.users) {
      fs::path home = homes() / user.name;
      fs::create_directories(home / "Maildir");
      users << user.name << ":{PLAIN}" << user.password << ":" << mailUID_ << ":" << mailGID_ << "::" << home.string()
            << "::\n";
    }
  }

  std::string loginUser, internalUser;
  if (geteuid() == 0) {
    loginUser = systemUser("dovenull") ? "dovenull" : "nobody";
    internalUser = systemUser("dovecot") ? "dovecot" : "nobody";
  } else {
    loginUser = internalUser = userName(geteuid());
  }

  std::string separator(1, options_.separator);
  std::vector<Folder> folders;
  if (options_.standardFolders) {
    for (const char* name : {"Sent", "Drafts", "Trash", "Junk", "Archive"}) {
      folders.push_back({name, std::string("\\") + name, false});
    }
  }
  folders.insert(folders.end(), options_.folders.begin(), options_.folders.end());

  std::ostringstream c;
  c << "protocols = imap\n"
    << "login_greeting = " << greetingToken_ << " ready.\n"
    << "listen = 127.0.0.1\n"
    << "base_dir = " << (root / "run").string() << "\n"
    << "state_dir = " << (root / "state").string() << "\n"
    << "log_path = " << (root / "dovecot.log").string() << "\n"
    << "default_login_user = " << loginUser << "\n"
    << "default_internal_user = " << internalUser << "\n"
    << "first_valid_uid = 1\n"
    << "ssl = yes\n"
    << "ssl_cert = <" << options_.certificate->certificateFile.string() << "\n"
    << "ssl_key = <" << options_.certificate->keyFile.string() << "\n"
    << "ssl_min_protocol = TLSv1.2\n"
    << "disable_plaintext_auth = no\n"
    << "auth_mechanisms = plain login xoauth2\n"
    << "auth_failure_delay = 0\n"
    << "mail_location = maildir:~/Maildir:LAYOUT=fs\n"
    << "mail_fsync = never\n"
    << "mailbox_idle_check_interval = 1 secs\n"
    << "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " << (root / "users").string() << "\n}\n"
    << "userdb {\n  driver = passwd-file\n  args = " << (root / "users").string() << "\n}\n";
  if (!options_.removedCapabilities.empty()) {
    c << "imap_capability =";
    for (const char* capability : kPostLoginCapabilities) {
      bool removed = false;
      for (const auto& r : options_.removedCapabilities) removed = removed || r == capability;
      if (!removed) c << " " << capability;
    }
    c << "\n";
  }
  c << "namespace inbox {\n  inbox = yes\n  separator = " << separator << "\n";
  if (!options_.prefix.empty()) c << "  prefix = " << options_.prefix << "\n";
  for (const auto& folder : folders) {
    if (folder.noselect) {
      // On disk only: a declared child would make the server list a
      // mailbox-less parent as nothing at all.
      for (const auto& user : options_.users) {
        for (const char* sub : {"cur", "new", "tmp"}) {
          fs::create_directories(maildir(user.name, folder.name + separator + "Child") / sub);
        }
      }
      continue;
    }
    c << "  mailbox \"" << folder.name << "\" {\n    auto = subscribe\n";
    if (folder.specialUse) c << "    special_use = " << *folder.specialUse << "\n";
    c << "  }\n";
  }
  c << "}\n";
  // Without root there is nothing to chroot or switch to; with it the
  // defaults would chroot into folders the temporary tree does not have.
  c << "service imap-login {\n  chroot =\n"
    << "  inet_listener imap {\n    address = 127.0.0.1\n    port = " << imapPort_ << "\n  }\n"
    << "  inet_listener imaps {\n    address = 127.0.0.1\n    port = " << imapsPort_ << "\n    ssl = yes\n  }\n}\n"
    << "service anvil {\n  chroot =\n}\n"
    << "service stats {\n  chroot =\n}\n"
    << "service imap-urlauth-login {\n  chroot =\n}\n";
  if (geteuid() != 0) c << "service auth-worker {\n  user = " << internalUser << "\n}\n";
  std::ofstream(root / "dovecot.conf") << c.str();

  for (const auto& user : options_.users) giveToMailUser(homes() / user.name);
}

// Started once its own greeting arrives on both ports: then the login
// processes, their configuration and TLS are up, not merely the listening
// sockets, and the ports are its own. A port taken by another program in the
// meantime (tests run side by side choose theirs the same way) means new
// ports and a new start. The limit is for a machine busy with other builds
// and tests; a start normally takes a fraction of a second.
void Dovecot::start() {
  constexpr int kTries = 3;
  std::string failures;
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    if (attempt > 1) writeConfig();
    if (launch()) return;
    failures += "\n--- attempt " + std::to_string(attempt) + ":\n" + log();
    stop();
  }
  throw std::runtime_error("dovecot did not start:" + failures);
}

bool Dovecot::launch() {
  fs::path config = dir_.path() / "dovecot.conf";
  fs::path output = dir_.path() / "dovecot.out";
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    execl("/usr/sbin/dovecot", "dovecot", "-F", "-c", config.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool plainReady = false, tlsReady = false;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    for (auto [ready, port, tls] : {std::tuple{&plainReady, imapPort_, false}, std::tuple{&tlsReady, imapsPort_, true}}) {
      if (*ready) continue;
      Greeting greeting = greetingOn(port, tls, greetingToken_, deadline);
      if (greeting == Greeting::another) return false;
      *ready = greeting == Greeting::ours;
    }
    if (plainReady && tlsReady) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void Dovecot::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
}

fs::path Dovecot::homes() const { return options_.homes.value_or(dir_.path() / "home"); }

fs::path Dovecot::maildir(const std::string& user, const std::string& folder) const {
  fs::path inbox = homes() / user / "Maildir";
  if (folder == "INBOX") return inbox;
  return inbox / onDiskName(folder, options_.separator);
}

void Dovecot::giveToMailUser(const fs::path& path) const {
  if (geteuid() != 0) return;
  (void)chown(path.c_str(), mailUID_, mailGID_);
  for (const auto& entry : fs::recursive_directory_iterator(path)) {
    (void)lchown(entry.path().c_str(), mailUID_, mailGID_);
  }
}

void Dovecot::seed(const std::string& user, const std::string& folder, const std::vector<std::string>& messages,
                   const std::string& flags) {
  fs::path dir = maildir(user, folder);
  for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(dir / sub);
  // Dovecot numbers new files by the time stamp in their names, then by
  // name: one increasing stamp per message keeps the order given.
  for (const auto& message : messages) {
    long n = ++seeded_;
    std::string name = std::to_string(1000000000 + n) + ".M" + std::to_string(n) + "P1.quillmere,S=" +
                       std::to_string(message.size()) + ":2," + flags;
    std::ofstream(dir / "cur" / name, std::ios::binary) << message;
  }
  giveToMailUser(dir);
  // And the levels above it this made, so the server may rename and delete
  // below them.
  fs::path inbox = homes() / user / "Maildir";
  for (fs::path level = dir.parent_path(); level != inbox && level.string().size() > inbox.string().size();
       level = level.parent_path()) {
    if (geteuid() == 0) (void)chown(level.c_str(), mailUID_, mailGID_);
  }
}

std::unique_ptr<imap::ImapClient> Dovecot::signedIn(const std::string& user) const {
  auto known = std::find_if(options_.users.begin(), options_.users.end(),
                            [&](const User& candidate) { return candidate.name == user; });
  if (known == options_.users.end()) throw std::runtime_error("no Dovecot user " + user);
  imap::ConnectionSettings settings;
  settings.host = kHost;
  settings.port = imapsPort_;
  auto client = std::make_unique<imap::ImapClient>(settings);
  client->connect();
  client->login(user, known->password);
  return client;
}

std::string Dovecot::sampleMessage(int n, const std::string& body) {
  std::ostringstream m;
  m << "From: Sender " << n << " <sender" << n << "@example.com>\r\n"
    << "To: Alice <alice@example.com>\r\n"
    << "Subject: Message " << n << "\r\n"
    << "Date: Sun, 13 Dec 2026 09:00:00 +0000\r\n"
    << "Message-ID: <message-" << n << "@example.com>\r\n"
    << "MIME-Version: 1.0\r\n"
    << "Content-Type: text/plain; charset=utf-8\r\n"
    << "\r\n"
    << body << "\r\n";
  return m.str();
}

std::string Dovecot::sampleMessageWithoutID(int n) {
  std::string message = sampleMessage(n);
  auto at = message.find("Message-ID:");
  message.erase(at, message.find("\r\n", at) + 2 - at);
  return message;
}

std::string Dovecot::sampleMessageThroughList(int n) {
  std::string message = sampleMessage(n);
  message.insert(message.find("MIME-Version:"), "List-Id: <team.example.com>\r\n");
  return message;
}

std::string Dovecot::log() const {
  std::string out;
  for (const char* name : {"dovecot.out", "dovecot.log"}) {
    std::ifstream file(dir_.path() / name);
    out += std::string(std::istreambuf_iterator<char>(file), {});
  }
  return out;
}

}  // namespace quillmere::testing
