// The single-instance socket: the first launch listens, a later one hands
// over its message and leaves; a socket left by a crash is replaced.
#include "app/SingleInstance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>

#include <cstring>
#include <future>
#include <thread>

#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using testing::TempDir;
using testing::waitUntil;

// A later launch runs in its own process; a thread with its own object
// stands in for it, since its calls block.
SingleInstance::Role launchElsewhere(const QString& path, const QByteArray& message) {
  auto role = std::async(std::launch::async, [path, message] {
    SingleInstance later(path);
    return later.start(message);
  });
  while (role.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
    QCoreApplication::processEvents();
  }
  return role.get();
}

TEST(SingleInstance, ALaterLaunchHandsItsMessageToTheRunningOne) {
  TempDir dir;
  const QString path = QString::fromStdString((dir / "run" / "instance").string());
  SingleInstance running(path);
  ASSERT_EQ(running.start(), SingleInstance::Role::primary);

  // The socket's folder is the user's alone.
  struct stat info {};
  ASSERT_EQ(::stat((dir / "run").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  QList<QByteArray> received;
  QObject::connect(&running, &SingleInstance::messageReceived, [&](const QByteArray& m) { received << m; });
  EXPECT_EQ(launchElsewhere(path, SingleInstance::kRaise), SingleInstance::Role::secondary);
  EXPECT_EQ(launchElsewhere(path, "raise  "), SingleInstance::Role::secondary);
  ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
  EXPECT_EQ(received[0], QByteArray("raise"));
  EXPECT_EQ(received[1], QByteArray("raise"));
}

TEST(SingleInstance, ASocketLeftByACrashedInstanceIsReplaced) {
  TempDir dir;
  const std::string file = (dir / "instance").string();
  // A bound socket whose process is gone: the file stays, nobody listens.
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, file.c_str(), sizeof(address.sun_path) - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(fd);

  SingleInstance running(QString::fromStdString(file));
  EXPECT_EQ(running.start(), SingleInstance::Role::primary);
  QByteArray received;
  QObject::connect(&running, &SingleInstance::messageReceived, [&](const QByteArray& m) { received = m; });
  EXPECT_EQ(launchElsewhere(QString::fromStdString(file), SingleInstance::kRaise), SingleInstance::Role::secondary);
  EXPECT_TRUE(waitUntil([&] { return received == "raise"; }));
}

TEST(SingleInstance, AFolderThatCantBeMadeLeavesTheApplicationAlone) {
  TempDir dir;
  ASSERT_TRUE(QFile(QString::fromStdString((dir / "file").string())).open(QIODevice::WriteOnly));
  SingleInstance instance(QString::fromStdString((dir / "file" / "instance").string()));
  EXPECT_EQ(instance.start(), SingleInstance::Role::alone);
}

}  // namespace
}  // namespace quillmere
