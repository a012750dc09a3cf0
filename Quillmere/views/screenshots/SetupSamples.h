#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "models/setup/SetupFlow.h"

namespace quillmere {

namespace testing {
class SetupFakes;
}

// A setup flow in one named state of the wizard ("address-error",
// "credentials-proton", "connecting-rejected"...), with the lookups, tests
// and Microsoft sign-in played by fakes so no screen touches the network.
// Registered for the screens as QuillmereScreens.SetupSample.
class SetupSample : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY flowChanged)
  Q_PROPERTY(quillmere::SetupFlow* flow READ flow NOTIFY flowChanged)

 public:
  explicit SetupSample(QObject* parent = nullptr);
  ~SetupSample() override;

  QString name() const { return name_; }
  void setName(const QString& name);
  SetupFlow* flow() const { return flow_.get(); }

  static void registerType();

 Q_SIGNALS:
  void flowChanged();

 private:
  QString name_;
  std::unique_ptr<testing::SetupFakes> fakes_;
  std::unique_ptr<SetupFlow> flow_;
};

}  // namespace quillmere
