#pragma once

#include <string>

namespace quillmere {

// What a notification's buttons say and do. MailNotifications lays the
// buttons out and hands each response here, and knows nothing else of the
// application: the command registry gives the real one, so that a button
// reads and acts as the command it is. Main thread only.
class NotificationActions {
 public:
  virtual ~NotificationActions() = default;

  // The words of the button with this identifier ("archive", "read",
  // "copy"); empty for one the application does not offer.
  virtual std::string title(const std::string& action) const = 0;
  // A button, or NotificationCenter::kDefaultAction for a click on the
  // notification, on the conversation it announced; `code` is its sign-in
  // code or "". Any other identifier does nothing.
  virtual void run(const std::string& action, const std::string& accountID, const std::string& threadKey,
                   const std::string& code) = 0;
};

}  // namespace quillmere
