#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "models/setup/SetupFlow.h"

namespace quillmere {

// What the connecting page of account setup shows, derived from its
// SetupFlow: the title and lead, and one row per connection stage with its
// title, state and the state's spoken text. Main thread only.
class ConnectingStepModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::SetupFlow* flow READ flow WRITE setFlow NOTIFY flowChanged)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString lead READ lead NOTIFY changed)
  // Per stage in order: "title", "state" (SetupFlow::StageState) and
  // "stateText" ("Waiting", "In progress", "Done", "Failed").
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

 public:
  explicit ConnectingStepModel(QObject* parent = nullptr);

  SetupFlow* flow() const { return flow_; }
  void setFlow(SetupFlow* flow);

  // The row title of a stage: the host and the user name exactly as stored.
  QString title(ConnectStage stage) const;
  static QString stateText(SetupFlow::StageState state);

  QString title() const;
  QString lead() const;
  QVariantList rows() const;

  // "Try again": Microsoft's sign-in again for Outlook, else the test.
  Q_INVOKABLE void tryAgain(quillmere::AppModel* model);

 Q_SIGNALS:
  void flowChanged();
  void changed();

 private:
  QPointer<SetupFlow> flow_;
};

}  // namespace quillmere
