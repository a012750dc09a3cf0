/*
 * Shared steps from which the screen lists are built: some prepare the model, others bring a
 * window into the state to be shown. Preparation writes folders or account changes to the store,
 * then reloads the model and waits for its snapshot, because lookups such as userFolder() read the
 * model and not the store. Everything runs on the calling thread, so each wait pumps the event
 * loop itself. Waits end at a time limit without reporting failure.
 */
#include "app/tour/Tour.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/QuillmereApp.h"

namespace quillmere::tour {

// `more` is taken by value, so its screens can be moved out without touching the caller's list.
void append(Screens& screens, Screens more) {
  for (Screen& screen : more) screens.push_back(std::move(screen));
}

// A round ends as soon as no events are pending, with 20 ms as its limit. settle(20) therefore
// takes about 400 ms at most and may return much sooner.
void settle(int rounds) {
  for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void awaitSnapshot(AppModel& model) {
  bool applied = false;
  // Connected before the reload so that a signal sent during it is not missed. The lambda refers
  // to the local flag, so it must be disconnected before this function returns.
  auto connection = QObject::connect(&model, &AppModel::snapshotApplied, [&] { applied = true; });
  model.reload(false);
  for (QDeadlineTimer deadline(5000); !applied && !deadline.hasExpired();)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QObject::disconnect(connection);
}

QQuickWindow* runFrames(QuillmereApp& app, int milliseconds) {
  for (QDeadlineTimer deadline(milliseconds); !deadline.hasExpired();) {
    // Grabbing renders a frame, which moves animations on; processing events alone might draw
    // none.
    app.mainWindow()->grabWindow();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return app.mainWindow();
}

QQuickWindow* mainWindowOf(QuillmereApp& app) { return app.mainWindow(); }

QQuickWindow* listWindow(QuillmereApp& app) {
  settle(20);
  return app.mainWindow();
}

std::function<QQuickWindow*(QuillmereApp&)> atWidth(int width, QQuickWindow* (*window)(QuillmereApp&)) {
  return [width, window](QuillmereApp& app) {
    QQuickWindow* shown = window(app);
    if (shown) shown->resize(width, shown->height());
    settle(40);
    return shown;
  };
}

std::function<QQuickWindow*(QuillmereApp&)> clickNamed(const char* name) {
  return [name](QuillmereApp& app) {
    settle(20);
    // By the visual tree: what a Repeater or Loader makes has no QObject parent there.
    std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* parent) -> QQuickItem* {
      for (QQuickItem* child : parent->childItems()) {
        if (child->objectName() == QLatin1String(name) && child->isVisible()) return child;
        if (QQuickItem* found = find(child)) return found;
      }
      return nullptr;
    };
    // Emits the button's signal by name, with no pointer event involved.
    if (QQuickItem* button = find(app.mainWindow()->contentItem())) QMetaObject::invokeMethod(button, "clicked");
    settle(20);
    return app.mainWindow();
  };
}

void addFolders(AppModel& model, const std::string& accountID, const std::vector<std::string>& paths) {
  std::vector<std::pair<std::string, FolderRole>> folders;
  for (const auto& path : paths) folders.emplace_back(path, FolderRole::other);
  model.store()->saveFolders(accountID, folders);
}

void keepAccounts(AppModel& model, size_t count) {
  auto accounts = model.store()->accounts();
  // Runs over a list fetched beforehand, so deleting does not shift the indexes. With three
  // accounts and `count` 1, those at 1 and 2 go.
  for (size_t i = count; i < accounts.size(); ++i) model.store()->deleteAccount(accounts[i].id);
}

FolderRecord userFolder(AppModel& model, const std::string& name) {
  for (const auto& folder : model.userFolders())
    if (folder.name() == name) return folder;
  // An unknown name gives an empty record, not an error.
  return {};
}

void standardFolders(AppModel& model) {
  addFolders(model, "demo-work", {"Clients", "Clients/Northwind", "Clients/Northwind/Invoices", "Projects"});
  addFolders(model, "demo-studio", {"Commissions", "Suppliers"});
  // The colour below needs the folder's record, which the model has only after this snapshot.
  awaitSnapshot(model);
  model.setColor(FolderColor::orange, userFolder(model, "Projects"));
}

void mailbox(AppModel& model, Mailbox box) {
  standardFolders(model);
  model.setMailbox(box);
  awaitSnapshot(model);
}

}  // namespace quillmere::tour
