// The subscriptions view: beside the list, its senders, one that offers no
// way to leave, the confirmation and a sender left.
#include "app/tour/Tour.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QQuickWindow>

#include "app/QuillmereApp.h"
#include "models/list/SubscriptionsModel.h"

namespace quillmere::tour {

namespace {

// Newsletters in the first demo inbox, then the subscriptions view with its
// senders loaded; `unusable` adds one that offers no way to leave.
void showSubscriptions(AppModel& model, bool unusable) {
  struct Letter {
    const char* name;
    const char* email;
    int count;
    int unread;
    const char* unsubscribe;
  };
  std::vector<Letter> letters = {
      {"The Fold", "hello@thefold.news", 14, 3, "<https://thefold.news/u/1>\n#one-click"},
      {"Figma", "no-reply@figma.com", 9, 0, "<mailto:unsubscribe@figma.com>"},
      {"", "weekly-roundup-digest@community.rust-lang.org", 6, 2, "<https://users.rust-lang.org/unsub>"},
      {"Bandcamp Daily", "daily@bandcamp.com", 3, 0, "<https://bandcamp.com/unsubscribe>"},
  };
  if (unusable) letters.push_back({"St Mary's Parish", "news@stmarys-parish.org.uk", 2, 1, "<ftp://stmarys-parish.org.uk>"});
  std::int64_t inbox = 0;
  for (const auto& folder : model.store()->folders("demo-personal"))
    if (folder.role == FolderRole::inbox) inbox = folder.id;
  std::vector<IncomingHeader> headers;
  std::uint32_t uid = 900000;
  for (const auto& letter : letters) {
    for (int i = 0; i < letter.count; ++i) {
      IncomingHeader header;
      header.uid = ++uid;
      header.messageID = "<letter-" + std::to_string(uid) + "@tour>";
      header.subject = "Issue " + std::to_string(i + 1);
      header.from = {letter.name, letter.email};
      header.to = {{"Alex Morgan", "alex@example.com"}};
      header.date = model.now().adding(-3600.0 * (i * 30 + letter.count));
      header.seen = i >= letter.unread;
      header.listUnsubscribe = letter.unsubscribe;
      headers.push_back(header);
    }
  }
  model.store()->insertHeaders(headers, "demo-personal", inbox);
  model.setShowsSubscriptions(true);
  for (QDeadlineTimer deadline(5000); model.subscriptions().empty() && !deadline.hasExpired();)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

Screens subscriptionsScreens() {
  return {
      {"two-columns-subscriptions", true, 0, [](AppModel& model) { model.setShowsSubscriptions(true); }},
      {"subscriptions-senders", true, 0, [](AppModel& model) { showSubscriptions(model, false); }},
      {"subscriptions-disabled", true, 0, [](AppModel& model) { showSubscriptions(model, true); }},
      {"subscriptions-confirmation", true, 0, [](AppModel& model) { showSubscriptions(model, false); },
       [](QuillmereApp& app) {
         if (auto* view = app.mainWindow()->findChild<SubscriptionsModel*>())
           view->requestUnsubscribe(QStringLiteral("demo-personal|hello@thefold.news"));
         return app.mainWindow();
       }},
      // Last of them: the record stays in the settings for the screens after it.
      {"subscriptions-unsubscribed", true, 0, [](AppModel& model) {
         showSubscriptions(model, false);
         model.recordUnsubscribed("demo-personal", "no-reply@figma.com");
       }},
  };
}

}  // namespace quillmere::tour
