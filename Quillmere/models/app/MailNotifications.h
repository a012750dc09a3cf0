#pragma once

#include <memory>
#include <optional>
#include <string>

#include "desktop/NotificationCenter.h"
#include "models/app/NotificationActions.h"
#include "store/IndexFeedItems.h"

namespace quillmere {

// The application's notifications: new mail, follow-up reminders, and what
// the user does with them. Builds the requests, registers the two button
// sets ("mail" and "code") in the words of the actions it is given and
// hands responses to them. The identifiers, categories, actions and
// user-info keys here hold for the whole application. Main thread only.
class MailNotifications {
 public:
  static constexpr const char* kMailCategory = "mail";
  static constexpr const char* kCodeCategory = "code";
  static constexpr const char* kFollowUpCategory = "followup";  // not registered: no buttons

  explicit MailNotifications(std::shared_ptr<NotificationCenter> center);

  // Registers the categories and takes the centre's responses. Once.
  void setUp();
  // What the buttons say and do; registers the categories again in their
  // words. While there is none, notifications have no buttons and
  // responses do nothing.
  void setActions(std::shared_ptr<NotificationActions> actions);

  // "mail-<row id>": the sender as title, the subject as subtitle, the
  // snippet or "Code <code>" as body.
  void postNewMail(const NewMail& mail, const std::optional<std::string>& threadIdentifier);
  // "followup-<account id>-<thread key>": "No reply from <name> yet".
  void postFollowUp(const std::string& name, const std::string& subject, const std::string& accountID,
                    const std::string& threadKey);

  // The settings' test: a fresh identifier each time, so tests never
  // replace one another; silent, no buttons, shown even in front.
  void postTest();
  // The desktop's notification service these go through.
  NotificationCenter& center() const { return *center_; }

  // A response: "archive", "read", "copy" or "default" (a click), carried
  // out by the actions.
  void handle(const std::string& action, const std::string& accountID, const std::string& threadKey,
              const std::string& code);

  static NotificationRequest newMailRequest(const NewMail& mail, const std::optional<std::string>& threadIdentifier);
  static NotificationRequest followUpRequest(const std::string& name, const std::string& subject,
                                             const std::string& accountID, const std::string& threadKey);
  static NotificationRequest testRequest(std::string identifier);
  // "mail": archive, read; "code": copy, archive; each button in the
  // actions' words, and left out while they give it none.
  std::vector<NotificationCategory> categories() const;

 private:
  void respond(const NotificationResponse& response);

  std::shared_ptr<NotificationCenter> center_;
  std::shared_ptr<NotificationActions> actions_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // expires with this object
};

}  // namespace quillmere
