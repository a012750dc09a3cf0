#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>

namespace quillmere {

// One running Quillmere per user: the first launch listens on a local
// socket; a later launch hands it a message (raise the main window, reveal
// a conversation) and exits. Only the user can reach the socket: its folder
// is 0700 and the socket itself user-only. Main thread only.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Role {
    primary,    // listening: this process is the running Quillmere
    secondary,  // another Quillmere took the message; this one should exit
    alone,      // neither: the socket can't be made; run on regardless
  };

  // The message a second launch sends to raise the main window.
  static constexpr const char* kRaise = "raise";

  // `socketPath`: the socket file, whose folder is created when missing.
  explicit SingleInstance(QString socketPath, QObject* parent = nullptr);

  // Hands `message` to a running instance, else listens. A socket file left
  // by a crashed instance (nobody answers) is replaced. Blocks for at most
  // a few seconds when a running instance is stuck.
  Role start(const QByteArray& message = kRaise);

  // The socket file under the runtime folder.
  static QString defaultSocketPath();

 Q_SIGNALS:
  // A later launch's message, one line without its line break.
  void messageReceived(const QByteArray& message);

 private:
  void acceptConnections();

  QString socketPath_;
  QLocalServer server_;
};

}  // namespace quillmere
