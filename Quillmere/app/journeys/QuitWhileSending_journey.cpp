// Ctrl+Q while a message is going out, in the real executable: the SMTP
// server has taken the message but never answers, as when the program is
// quit between the server's acceptance and its reply. Quit ends the
// process without waiting for that reply, and the message is never sent
// twice: the next start cannot tell whether it went out, so it shows it as
// interrupted instead of sending it again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/OutboxSender.h"
#include "models/testing/ServerAccountTesting.h"
#include "store/Store.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Dovecot.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCA.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class QuitWhileSending : public ::testing::Test {
 protected:
  QuitWhileSending() {
    useTestServers();
    std::filesystem::create_directories(home_ / "run");
    ::chmod((home_ / "run").c_str(), 0700);
  }

  std::filesystem::path data() const { return home_ / ".local/share/Quillmere"; }

  ChildProcess launch() const {
    const char* display = std::getenv("DISPLAY");
    return ChildProcess(QUILLMERE_EXECUTABLE, {},
                        {{"HOME", home_.path().string()},
                         {"XDG_RUNTIME_DIR", (home_ / "run").string()},
                         {"PATH", "/usr/bin:/bin"},
                         {"DISPLAY", display ? display : ""},
                         {"DBUS_SESSION_BUS_ADDRESS", KeyringSession::shared().busAddress()},
                         {"SSL_CERT_FILE", TestCA::shared().caFile().string()},
                         {"QT_QUICK_BACKEND", "software"},
                         {"QTWEBENGINE_DISABLE_SANDBOX", "1"},
                         {"QUILLMERE_REPORT_FIRST_FRAME", "1"}});
  }

  // Waits for `done` while draining the application's output (a full pipe
  // would stop it).
  static bool waitFor(ChildProcess& app, const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      app.readLine(50ms);
    }
    return true;
  }

  std::vector<OutboxItem> outbox() const { return Store(Store::ReadOnly{}, data() / "mail.sqlite").outbox(); }

  TempDir home_{"quillmere-quit-home"};
};

TEST_F(QuitWhileSending, AMessageCutOffByQuitIsNeverSentTwice) {
  Dovecot dovecot;
  SmtpServer smtp(aliceSmtpOptions());
  storeAccount(data(), aliceAccount(dovecot.imapsPort(), smtp.port()));
  OutgoingMessage message;
  message.accountID = kServerAccountID;
  message.to = {{"", "hold@example.com"}};  // the server keeps it but never answers
  message.subject = "Minutes";
  message.text = "Attached below.";
  Store(data() / "mail.sqlite").enqueueOutgoing(message, Date::now());

  {
    ChildProcess app = launch();
    ASSERT_EQ(app.readLine(60s), "first frame");
    ASSERT_TRUE(waitFor(app, [&] { return smtp.received().size() == 1; }, 60s)) << "the message never reached the server";
    const std::map<std::string, std::string> x = {{"DISPLAY", std::getenv("DISPLAY")}};
    std::string window;
    ASSERT_TRUE(waitFor(app, [&] {
      auto found = runProgram("/usr/bin/xdotool", {"search", "--onlyvisible", "--pid", std::to_string(app.pid())}, x, "");
      if (found && found->exitStatus == 0) window = found->output.substr(0, found->output.find('\n'));
      return !window.empty();
    }, 20s)) << "no window";
    auto pressed = runProgram("/usr/bin/xdotool", {"windowfocus", "--sync", window, "key", "ctrl+q"}, x, "");
    ASSERT_TRUE(pressed && pressed->exitStatus == 0) << (pressed ? pressed->errors : "xdotool is missing");
    auto finished = app.finish(20s);
    ASSERT_TRUE(finished) << "still running 20 s after Ctrl+Q";
    EXPECT_EQ(finished->exitStatus, 0) << finished->errors;
  }
  auto items = outbox();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0].isSending) << "the cut-off send lost its claim";
  EXPECT_EQ(items[0].error, "");

  ChildProcess again = launch();
  ASSERT_TRUE(waitFor(again, [&] {
    auto now = outbox();
    return now.size() == 1 && now[0].error == OutboxSender::kInterruptedText;
  }, 60s)) << "the interrupted send was never shown as such";
  EXPECT_EQ(smtp.received().size(), 1u) << "sent twice";
}

}  // namespace
}  // namespace quillmere::testing
