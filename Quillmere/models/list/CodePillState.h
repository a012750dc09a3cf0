#pragma once

#include <memory>
#include <vector>

#include <QObject>
#include <QString>

#include "models/base/TimerSource.h"

namespace quillmere {

// The code pill's own state: `copied` turns true on every press and false
// again 1.6 s after that press. Each press starts a reset of its own and
// none is cancelled, so after two quick presses the first reset already
// turns the pill back. The texts follow `copied`. Main thread only.
class CodePillState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
  Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
  Q_PROPERTY(QString help READ help NOTIFY textsChanged)
  Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY textsChanged)

 public:
  static constexpr int kResetMilliseconds = 1600;

  explicit CodePillState(QObject* parent = nullptr) : CodePillState(TimerSource::qt(), parent) {}
  explicit CodePillState(std::shared_ptr<TimerSource> timers, QObject* parent = nullptr);

  QString code() const { return code_; }
  void setCode(const QString& code);
  bool copied() const { return copied_; }
  QString help() const;
  QString accessibleLabel() const;

  // A press: shows the copied look and starts its reset. The caller copies.
  Q_INVOKABLE void press();

 Q_SIGNALS:
  void codeChanged();
  void copiedChanged();
  void textsChanged();

 private:
  void setCopied(bool copied);

  std::shared_ptr<TimerSource> timers_;
  QString code_;
  bool copied_ = false;
  std::vector<std::unique_ptr<TimerSource::Handle>> resets_;
};

}  // namespace quillmere
