#pragma once

#include <string>

namespace quillmere {

// What the buttons of a notification do. MailNotifications carries each
// response out through this and knows nothing else of the application; the
// application model gives the real one. Main thread only.
class NotificationActions {
 public:
  virtual ~NotificationActions() = default;

  virtual void archive(const std::string& accountID, const std::string& threadKey) = 0;
  virtual void markRead(const std::string& accountID, const std::string& threadKey) = 0;
  virtual void copyToClipboard(const std::string& text) = 0;
  // Raises the main window and shows the conversation.
  virtual void reveal(const std::string& accountID, const std::string& threadKey) = 0;
};

}  // namespace quillmere
