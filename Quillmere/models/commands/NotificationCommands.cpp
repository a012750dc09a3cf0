/*
 * Connects notification buttons to the command registry: attach() gives the model's notifications
 * a RegistryActions, which looks up each action on the notification surface, both for its title
 * and to run it.
 */
#include "models/commands/NotificationCommands.h"

#include <QPointer>

#include "desktop/NotificationCenter.h"
#include "models/app/AppModel.h"
#include "models/app/MailNotifications.h"
#include "models/app/NotificationActions.h"
#include "models/commands/Commands.h"

namespace quillmere {

namespace {

class RegistryActions final : public NotificationActions {
 public:
  explicit RegistryActions(AppModel* app) : app_(app) {}

  std::string title(const std::string& action) const override {
    auto command = Commands::onSurface(action, Surface::notification);
    return command ? Commands::shown(*command, Surface::notification).title : std::string();
  }

  void run(const std::string& action, const std::string& accountID, const std::string& threadKey,
           const std::string& code) override {
    if (!app_) return;
    // The default action is handled before the registry lookup: the main window is raised first,
    // then the conversation shown in it.
    if (action == NotificationCenter::kDefaultAction) {
      app_->desktop().raiseMainWindow();
      app_->reveal(accountID, threadKey);
      return;
    }
    // An action the registry does not offer on notifications does nothing here, and its title is
    // empty.
    if (auto command = Commands::onSurface(action, Surface::notification))
      Commands::runFromNotification(*app_, *command, accountID, threadKey, code);
  }

 private:
  // Becomes null when the model is destroyed, which run() checks first.
  QPointer<AppModel> app_;
};

}  // namespace

void NotificationCommands::attach(AppModel& app) {
  app.notifications().setActions(std::make_shared<RegistryActions>(&app));
}

}  // namespace quillmere
