// Today, filled and caught up, and triage: open, finished, and with
// nothing open.
#include "app/tour/Tour.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtMath>

#include "app/QuillmereApp.h"

namespace quillmere::tour {

namespace {

// A sign-in code from three minutes ago in the inbox of demo-work.
void addFreshCode(AppModel& model) {
  for (const auto& folder : model.store()->folders("demo-work")) {
    if (folder.role != FolderRole::inbox) continue;
    IncomingHeader header;
    header.uid = 4'000'000'000u;
    header.messageID = "<tour-code@vercel.com>";
    header.subject = "Your sign-in code is 604 118";
    header.from = Address{"Vercel", "security@vercel.com"};
    header.to = {Address{"Alex Morgan", "alex@northwindlabs.com"}};
    header.date = model.now().adding(-180);
    model.store()->insertHeaders({header}, "demo-work", folder.id);
  }
}

// Today with every section: a fresh code, unread mail from people, what
// the user waits on and a snoozed conversation.
void todayFilled(AppModel& model) {
  addFreshCode(model);
  awaitSnapshot(model);
  if (model.threads().size() > 3) model.snooze(model.threads()[3], SnoozeOption::tomorrow);
  model.dismissToast();
  awaitSnapshot(model);
}

// Every conversation of the inbox read, as a user would do it: the whole
// inbox listed (the People split leaves the updates out) and scrolled to
// its end (the list loads a page at a time and marking covers what is
// loaded), marked read, then the People split again.
void todayCaughtUp(AppModel& model) {
  model.setInboxSplit(InboxSplit::all);
  awaitSnapshot(model);
  for (int page = 0; page < 20 && !model.isListComplete(); ++page) {
    const size_t listed = model.threads().size();
    model.loadMore();
    for (QDeadlineTimer deadline(5000); !deadline.hasExpired() && model.threads().size() == listed && !model.isListComplete();)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  model.markAllRead();
  model.dismissToast();
  model.setInboxSplit(InboxSplit::people);
  awaitSnapshot(model);
}

// The main window once the brief is in and the column has faded in, made
// tall enough for the whole screen down to the key hints.
QQuickWindow* todayWindow(QuillmereApp& app) {
  for (QDeadlineTimer deadline(5000); !deadline.hasExpired() && !app.model().brief().isLoaded;)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  runFrames(app);
  if (auto* view = app.mainWindow()->findChild<QQuickItem*>(QStringLiteral("todayView"))) {
    const qreal missing = view->property("contentHeight").toReal() - view->height();
    if (missing > 0) app.mainWindow()->resize(app.mainWindow()->width(), app.mainWindow()->height() + qCeil(missing));
  }
  return runFrames(app);
}

// Triage through the unread conversations, every one archived.
void triageFinished(AppModel& model) {
  model.setUnreadOnly(true);
  awaitSnapshot(model);
  model.startTriage();
  model.archiveAll(model.threads());
  model.setSelectedThreadID(std::nullopt);
  model.dismissToast();
  awaitSnapshot(model);
}

// Triage with conversations left and none open.
void triageNothingOpen(AppModel& model) {
  model.startTriage();
  model.setSelectedThreadID(std::nullopt);
}

}  // namespace

void triageOpen(AppModel& model) {
  model.startTriage();
  for (QDeadlineTimer deadline(5000); !deadline.hasExpired() && model.messages().empty();)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

Screens todayScreens() {
  Screens screens;
  screens.push_back({"today-filled", true, 0, todayFilled, todayWindow});
  screens.push_back({"today-caught-up", true, 0, todayCaughtUp, todayWindow});
  screens.push_back({"triage-bar", true, 0, triageOpen, [](QuillmereApp& app) { return runFrames(app); }});
  screens.push_back({"triage-done", true, 0, triageFinished, [](QuillmereApp& app) { return runFrames(app); }});
  screens.push_back({"triage-nothing-open", true, 0, triageNothingOpen, [](QuillmereApp& app) { return runFrames(app); }});
  return screens;
}

}  // namespace quillmere::tour
