#pragma once

#include <string>
#include <vector>

#include "desktop/NotificationCenter.h"

namespace quillmere::testing {

// A notification centre that records what the models posted and lets a
// test answer as the user would.
class FakeNotificationCenter : public NotificationCenter {
 public:
  std::vector<NotificationCategory> categories;
  std::vector<NotificationRequest> added;

  void setCategories(std::vector<NotificationCategory> set) override { categories = std::move(set); }
  void add(const NotificationRequest& request) override { added.push_back(request); }
  void setResponseHandler(ResponseHandler handler) override { handler_ = std::move(handler); }

  // The user chose `action` on the notification `request`.
  void respond(const NotificationRequest& request, const std::string& action) {
    if (handler_) handler_({action, request.userInfo, ""});
  }
  std::vector<std::string> identifiers() const {
    std::vector<std::string> ids;
    for (const auto& request : added) ids.push_back(request.identifier);
    return ids;
  }

 private:
  ResponseHandler handler_;
};

}  // namespace quillmere::testing
