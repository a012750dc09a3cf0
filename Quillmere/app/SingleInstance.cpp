/*
 * Decides at launch whether this process runs or hands over to one already running. It first tries
 * the socket as a client, and only when nobody accepts does it clear the path and listen. From
 * then on, connections arrive through the event loop, each bringing one line that is answered and
 * passed on as a signal.
 */
#include "app/SingleInstance.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

#include "platform/Log.h"
#include "platform/Paths.h"

namespace quillmere {
namespace {

constexpr int kConnectMillis = 1000;
// A launch facing a stuck instance waits 1000 ms each to connect and to write, then 3000 ms for
// the answer: 5 seconds at most.
constexpr int kAnswerMillis = 3000;
constexpr qsizetype kLongestMessage = 4096;

const Log& log() {
  static const Log log("org.quillmere.Quillmere", "app");
  return log;
}

// The mode is set on a folder that already existed too, and doesn't depend on the umask.
bool makePrivateFolder(const QString& folder) {
  if (!QDir().mkpath(folder)) return false;
  return ::chmod(QFile::encodeName(folder).constData(), 0700) == 0;
}

}  // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {
  // Has to be set before listen, which creates the socket with these permissions.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

QString SingleInstance::defaultSocketPath() {
  return QString::fromStdString((Paths::runtimeFolder() / "instance").string());
}

SingleInstance::Role SingleInstance::start(const QByteArray& message) {
  {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (socket.waitForConnected(kConnectMillis)) {
      // The line break marks the end of the message; the receiver waits for it.
      socket.write(message + '\n');
      socket.waitForBytesWritten(kConnectMillis);
      // The running instance answers once it has taken the message; a
      // stuck one still counts as running, so this launch leaves anyway.
      socket.waitForReadyRead(kAnswerMillis);
      return Role::secondary;
    }
  }
  if (!makePrivateFolder(QFileInfo(socketPath_).absolutePath())) {
    log().error("Couldn't make the folder of the single-instance socket");
    return Role::alone;
  }
  // Nobody answered: whatever socket file is there is stale.
  QLocalServer::removeServer(socketPath_);
  if (!server_.listen(socketPath_)) {
    log().error("Couldn't listen on the single-instance socket: %s", qPrintable(server_.errorString()));
    return Role::alone;
  }
  return Role::primary;
}

void SingleInstance::acceptConnections() {
  // One signal may stand for several waiting connections, so all are taken.
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // A message may come in pieces: wait for the rest, but drop a sender that passes 4096 bytes
      // without a line break.
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kLongestMessage) socket->abort();
        return;
      }
      QByteArray line = socket->readLine(kLongestMessage).trimmed();
      socket->write("ok\n");
      socket->disconnectFromServer();
      Q_EMIT messageReceived(line);
    });
  }
}

}  // namespace quillmere
