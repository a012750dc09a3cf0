// GoogleTest main for tests of keys as the X11 platform handles them (its
// key scheme, its shortcut map): a private Xvfb server on a display number
// it picks itself, a private session bus (else GLib would start one tied to
// the display, which ends the process when the display goes) with, for the
// journeys (QUILLMERE_TEST_KEYRING), a keyring on it, and a QApplication on the xcb platform: the application's own kind, which Qt's
// test helpers take qApp for once the widgets are linked. Listing the tests
// starts no server.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/KeyringSession.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/SessionConnectionHold.h"
#include "tests/support/qt/QmlWarnings.h"

namespace {

// Starts Xvfb and returns its display number, or -1.
int startServer(pid_t& pid) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    // A test run may ask for a smaller screen, as a laptop's.
    const char* asked = std::getenv("QUILLMERE_TEST_SCREEN");
    const std::string screen = std::string(asked && *asked ? asked : "1600x1000") + "x24";
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  return number.empty() ? -1 : std::atoi(number.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  quillmere::testing::failTestsOnQmlProblems();
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  pid_t server = -1;
  const int display = startServer(server);
  if (display < 0) {
    std::fprintf(stderr, "Couldn't start Xvfb (scripts/setup.sh installs it)\n");
    if (server > 0) kill(server, SIGTERM);
    return 1;
  }
#ifdef QUILLMERE_TEST_KEYRING
  // Held for the whole run: journeys keep their account's password there.
  quillmere::testing::KeyringSession::shared();
  // Journeys show HTML bodies in the web engine, which shares Qt Quick's
  // contexts only when asked before the application object exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#else
  // Bare, so a test can put its own Secret Service on it.
  quillmere::testing::PrivateBus bus;
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  quillmere::testing::SessionConnectionHold sessionConnection;
#endif
  setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("QT_QUICK_BACKEND", "software", 1);
  setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  int result = 1;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  return result;
}
