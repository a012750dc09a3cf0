#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "models/assistant/AnswerViewModel.h"

namespace quillmere {

// An answer view model showing one sample answer to "What needs me
// today?" over sample conversations dated from now: "working" (nothing
// written yet), "answer" (finished, the latest, every group), "failed"
// (cut off by an error) or "updates" (updates and newsletters only).
// `archived` lists conversation keys archived from the answer (as its
// cards and group do). Registered for the screens as
// QuillmereScreens.AnswerSample.
class AnswerSample : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  Q_PROPERTY(QStringList archived READ archived WRITE setArchived NOTIFY changed)
  Q_PROPERTY(quillmere::AnswerViewModel* answer READ answer CONSTANT)

 public:
  explicit AnswerSample(QObject* parent = nullptr);

  QString name() const { return name_; }
  void setName(const QString& name);
  QStringList archived() const { return archived_; }
  void setArchived(const QStringList& keys);
  AnswerViewModel* answer() const { return answer_; }

  static void registerType();

 Q_SIGNALS:
  void changed();

 private:
  QString name_;
  QStringList archived_;
  AnswerViewModel* answer_;
};

}  // namespace quillmere
