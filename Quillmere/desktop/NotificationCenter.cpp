/*
 * Supplies a centre whose calls do nothing and whose authorization stays at the inherited
 * notDetermined, with a new instance for each call of none().
 */
#include "desktop/NotificationCenter.h"

namespace quillmere {

namespace {

class NoNotifications : public NotificationCenter {
 public:
  void setCategories(std::vector<NotificationCategory>) override {}
  void add(const NotificationRequest&) override {}
  void setResponseHandler(ResponseHandler) override {}
};

}  // namespace

std::shared_ptr<NotificationCenter> NotificationCenter::none() { return std::make_shared<NoNotifications>(); }

}  // namespace quillmere
