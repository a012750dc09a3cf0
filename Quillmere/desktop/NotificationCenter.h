#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmere {

// One button of a notification category.
struct NotificationAction {
  std::string identifier;
  std::string title;

  bool operator==(const NotificationAction&) const = default;
};

// A named set of buttons; a request names its category, and a category no
// one registered shows no buttons.
struct NotificationCategory {
  std::string identifier;
  std::vector<NotificationAction> actions;

  bool operator==(const NotificationCategory&) const = default;
};

// One notification to show at once, with the default sound unless `sound`
// is off. A request with the identifier of one still shown replaces it.
struct NotificationRequest {
  std::string identifier;
  std::string categoryIdentifier;
  std::string title;
  std::string subtitle;
  std::string body;
  std::optional<std::string> threadIdentifier;  // groups notifications where the desktop can
  std::map<std::string, std::string> userInfo;
  bool sound = true;
  // Shown even while the application is in front (the settings' test).
  bool whileActive = false;

  bool operator==(const NotificationRequest&) const = default;
};

// What the user did with a notification: one of its category's buttons, or
// kDefaultAction for a click on the notification itself.
struct NotificationResponse {
  std::string actionIdentifier;
  std::map<std::string, std::string> userInfo;  // the request's
  // The desktop's permission to bring a window forward for this response
  // (XDG activation); empty when the desktop gave none.
  std::string activationToken;
};

// Whether the desktop lets the application show notifications. A freedesktop
// desktop asks nothing: a notification server that runs shows them.
enum class NotificationAuthorization { notDetermined, denied, authorized, provisional, ephemeral };

// The desktop's notification service as the models use it. Main thread
// only; the response handler is called on the main thread.
class NotificationCenter {
 public:
  static constexpr const char* kDefaultAction = "default";
  using ResponseHandler = std::function<void(const NotificationResponse&)>;

  virtual ~NotificationCenter() = default;

  // Replaces every registered category.
  virtual void setCategories(std::vector<NotificationCategory> categories) = 0;
  // Shows the request unless the application is in front (and the request
  // does not ask to be shown then); an outcome is
  // never reported (no service, refused: the notification is lost).
  virtual void add(const NotificationRequest& request) = 0;
  virtual void setResponseHandler(ResponseHandler handler) = 0;
  // Read afresh on every call; not determined where nothing can tell.
  virtual NotificationAuthorization authorization() const { return NotificationAuthorization::notDetermined; }

  // A centre that shows nothing: the models' default, for tools and tests
  // that do not look at it.
  static std::shared_ptr<NotificationCenter> none();
};

}  // namespace quillmere
