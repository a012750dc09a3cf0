/*
 * Turns new mail, follow-up reminders and a test into desktop notifications, and carries the
 * user's response back to the actions object. Each post method builds its request with a static
 * method and adds it to the centre. The account, conversation and code travel in the request's
 * userInfo, from which respond() reads them back before handle() runs the action. setUp() installs
 * the response handler, while button titles come from the object given to setActions(), so both
 * calls register the categories.
 */
#include "models/app/MailNotifications.h"

#include <array>

#include "model/UUID.h"
#include "text/SignInCode.h"

namespace quillmere {

namespace {

std::string subjectOrPlaceholder(const std::string& subject) { return subject.empty() ? "(no subject)" : subject; }

// The buttons of each category, in order, by action identifier.
struct CategoryButtons {
  const char* category;
  // Exactly two per category, in button order. A row with fewer would leave a null pointer here,
  // which categories() would hand to title().
  std::array<const char*, 2> actions;
};
constexpr CategoryButtons kButtons[] = {
    {MailNotifications::kMailCategory, {"archive", "read"}},
    {MailNotifications::kCodeCategory, {"copy", "archive"}},
};

}  // namespace

// A null centre is replaced by the one from none(), since the other methods use center_ without
// checking it.
MailNotifications::MailNotifications(std::shared_ptr<NotificationCenter> center)
    : center_(center ? std::move(center) : NotificationCenter::none()) {}

void MailNotifications::setUp() {
  center_->setCategories(categories());
  // The centre may outlive this object (it is shared with the desktop), so
  // the handler must not reach a destroyed one.
  center_->setResponseHandler([this, alive = std::weak_ptr<int>(alive_)](const NotificationResponse& response) {
    if (alive.lock()) respond(response);
  });
}

void MailNotifications::setActions(std::shared_ptr<NotificationActions> actions) {
  actions_ = std::move(actions);
  // Titles are read only while categories() builds its list, so new actions reach the buttons only
  // by registering again.
  center_->setCategories(categories());
}

std::vector<NotificationCategory> MailNotifications::categories() const {
  std::vector<NotificationCategory> categories;
  for (const auto& buttons : kButtons) {
    NotificationCategory category{buttons.category, {}};
    for (const char* action : buttons.actions) {
      std::string title = actions_ ? actions_->title(action) : std::string();
      if (!title.empty()) category.actions.push_back({action, std::move(title)});
    }
    // Added even without buttons, so both categories are registered before setActions() has been
    // called.
    categories.push_back(std::move(category));
  }
  return categories;
}

NotificationRequest MailNotifications::newMailRequest(const NewMail& mail,
                                                      const std::optional<std::string>& threadIdentifier) {
  NotificationRequest request;
  request.identifier = "mail-" + std::to_string(mail.rowID);
  request.title = mail.from.displayName();
  request.subtitle = subjectOrPlaceholder(mail.subject);
  // A code found here changes three things: for 482913 the body becomes "Code 482913", the
  // category is the one with the copy button, and userInfo carries the code to the action.
  auto code = SignInCode::find(mail.subject, mail.snippet);
  request.body = code ? "Code " + *code : mail.snippet;
  request.categoryIdentifier = code ? kCodeCategory : kMailCategory;
  request.threadIdentifier = threadIdentifier;
  // respond() looks these keys up by the same spelling, so the two must change together.
  request.userInfo = {{"accountID", mail.accountID}, {"threadKey", mail.threadKey}, {"code", code.value_or("")}};
  return request;
}

NotificationRequest MailNotifications::followUpRequest(const std::string& name, const std::string& subject,
                                                       const std::string& accountID, const std::string& threadKey) {
  NotificationRequest request;
  // Built from account and conversation, so a second reminder for the same conversation has the
  // same identifier: "a1" and "t9" give "followup-a1-t9".
  request.identifier = "followup-" + accountID + "-" + threadKey;
  request.categoryIdentifier = kFollowUpCategory;
  request.title = "No reply from " + name + " yet";
  request.subtitle = subjectOrPlaceholder(subject);
  request.body = "You asked to be reminded. Open the conversation to follow up.";
  request.userInfo = {{"accountID", accountID}, {"threadKey", threadKey}, {"code", ""}};
  return request;
}

NotificationRequest MailNotifications::testRequest(std::string identifier) {
  NotificationRequest request;
  request.identifier = std::move(identifier);
  request.title = "Quillmere";
  request.subtitle = "Notifications are working";
  request.body = "New mail will appear like this.";
  request.sound = false;
  // The settings window is in front when the user asks for it.
  request.whileActive = true;
  return request;
}

void MailNotifications::postTest() { center_->add(testRequest(UUID::random().uuidString())); }

void MailNotifications::postNewMail(const NewMail& mail, const std::optional<std::string>& threadIdentifier) {
  center_->add(newMailRequest(mail, threadIdentifier));
}

void MailNotifications::postFollowUp(const std::string& name, const std::string& subject,
                                     const std::string& accountID, const std::string& threadKey) {
  center_->add(followUpRequest(name, subject, accountID, threadKey));
}

void MailNotifications::respond(const NotificationResponse& response) {
  auto value = [&](const char* key) -> std::optional<std::string> {
    auto found = response.userInfo.find(key);
    if (found == response.userInfo.end()) return std::nullopt;
    return found->second;
  };
  auto accountID = value("accountID");
  auto threadKey = value("threadKey");
  // The test request carries no userInfo, so a response to it ends here. A missing code alone
  // doesn't stop a response.
  if (!accountID || !threadKey) return;
  handle(response.actionIdentifier, *accountID, *threadKey, value("code").value_or(""));
}

void MailNotifications::handle(const std::string& action, const std::string& accountID,
                               const std::string& threadKey, const std::string& code) {
  if (actions_) actions_->run(action, accountID, threadKey, code);
}

}  // namespace quillmere
