// The reader: a conversation with a sign-in code and its summary, longer
// conversations, the empty states, the toolbar's menus, the assistant panel
// and several conversations selected.
#include "app/tour/Tour.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QQuickItem>
#include <QQuickWindow>

#include <set>

#include "app/QuillmereApp.h"
#include "models/reader/ReaderModel.h"

namespace quillmere::tour {

namespace {

// The search goes by type through the window's QObject children and gives null while no reader
// exists, which summarized() checks.
ReaderModel* readerModel(QuillmereApp& app) { return app.mainWindow()->findChild<ReaderModel*>(); }

// Waits until the reader's open conversation shows its messages.
void openConversation(AppModel& model, const std::string& id) {
  // Loading needs the event loop, so events are pumped until the first message is there. After
  // five seconds the wait gives up without reporting it, and callers carry on with what is loaded.
  model.setSelectedThreadID(id);
  for (QDeadlineTimer deadline(5000); !deadline.hasExpired() && model.messages().empty();)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The newest conversation of the list with at least `messages` messages,
// of the work account (which has folders) when it has one.
std::optional<ThreadSummary> conversationOf(AppModel& model, int messages) {
  // List order decides: a match in demo-work returns at once, and the first match of another
  // account is kept as a fallback. With `messages` 2 and counts 1 (work), 3 (personal), 2 (work),
  // the first is skipped, the second kept and the third returned. No match gives an empty
  // optional.
  std::optional<ThreadSummary> found;
  for (const auto& thread : model.threads()) {
    if (thread.messageCount < messages) continue;
    if (thread.accountID == "demo-work") return thread;
    if (!found) found = thread;
  }
  return found;
}

// A conversation of three messages whose newest carries a fresh sign-in
// code, with a follow-up reminder due tomorrow, open in the reader.
void openCodeConversation(AppModel& model) {
  // Stays 0 when demo-work has no inbox folder.
  std::int64_t inbox = 0;
  for (const auto& folder : model.store()->folders("demo-work"))
    if (folder.role == FolderRole::inbox) inbox = folder.id;
  struct Part {
    const char* name;
    const char* email;
    double minutesAgo;
    const char* text;
  };
  const std::vector<Part> parts = {
      {"Priya Shah", "priya@northwindlabs.com", 95,
       "Hi both,\n\nI've added you to the new billing portal so you can pull the quarterly numbers yourselves. "
       "You'll get a sign-in code by mail the first time.\n\nPriya"},
      {"Marcus Lee", "marcus@northwindlabs.com", 40, "Thanks Priya. Trying it now.\n\nM."},
      {"Northwind Billing", "billing@northwindlabs.com", 3,
       "Your Northwind Billing sign-in code is 731-904\n\nIt expires in 10 minutes. If you didn't try to sign in, "
       "you can ignore this email."},
  };
  std::vector<IncomingHeader> headers;
  // Raised before each use, so the three messages get 910001 to 910003, and the same number keeps
  // their message IDs distinct.
  std::uint32_t uid = 910000;
  std::string root;
  for (const auto& part : parts) {
    IncomingHeader header;
    header.uid = ++uid;
    header.messageID = "<billing-" + std::to_string(uid) + "@tour>";
    header.subject = "Access to the billing portal";
    // The first message becomes the root. Both later ones name it in References and In-Reply-To,
    // which ties the three into one conversation.
    if (root.empty()) {
      root = header.messageID;
    } else {
      header.references = {root};
      header.inReplyTo = root;
      header.subject = "Re: " + header.subject;
    }
    header.from = {part.name, part.email};
    header.to = {{"Alex Morgan", "alex@northwindlabs.com"}};
    // Minutes become seconds before now: 95 gives -5700, and 3 gives -180, so the code's message
    // is still within the ten minutes its text mentions.
    header.date = model.now().adding(-60 * part.minutesAgo);
    header.seen = true;
    headers.push_back(header);
  }
  // Only headers go in here. The snapshot must be applied before the loop below can find the new
  // conversation in the model's list.
  model.store()->insertHeaders(headers, "demo-work", inbox);
  awaitSnapshot(model);
  for (const auto& thread : model.threads()) {
    if (thread.subject.find("billing portal") == std::string::npos) continue;
    // Texts are paired with messages by position, so this rests on the store returning them in the
    // order of `parts`, oldest first. The double bound stops at the shorter of the two.
    auto messages = model.store()->messages(thread.accountID, thread.threadKey, false);
    for (size_t i = 0; i < messages.size() && i < parts.size(); ++i)
      model.store()->saveBody(messages[i].id, parts[i].text, "");
    // The reminder hangs on the first message and falls due 86400 seconds, one day, from now. It
    // is written straight to the store, so the model has to reload its follow-ups to know of it.
    model.store()->setFollowUp(thread.accountID, messages.front().messageID, model.now().adding(86400));
    model.reloadFollowUps();
    openConversation(model, thread.id());
    break;
  }
}

// The reader's own summary of the open conversation, written.
QQuickWindow* summarized(QuillmereApp& app) {
  // Gives the window time to build the reader for the selected conversation before it is looked
  // up.
  settle(20);
  if (auto* reader = readerModel(app)) {
    reader->summarize();
    for (QDeadlineTimer deadline(5000); !deadline.hasExpired() && reader->isSummarizing();)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return app.mainWindow();
}

// Opens the toolbar menu of the button with that object name.
QQuickWindow* toolbarMenu(QuillmereApp& app, const char* button, const char* entries) {
  settle(20);
  for (QQuickItem* item : app.mainWindow()->findChildren<QQuickItem*>()) {
    if (item->objectName() != QLatin1String(button)) continue;
    // `entries` is the name of a property on the button. Its value is handed to the QML function
    // as a QVariant, the type an untyped QML parameter takes. When no item has the object name,
    // nothing opens and the frames are drawn all the same.
    QMetaObject::invokeMethod(item, "openMenu", Q_ARG(QVariant, item->property(entries)));
    break;
  }
  // Frames drawn until the menu has come in.
  return runFrames(app);
}

}  // namespace

void openLongConversation(AppModel& model) {
  // Its wait for a snapshot also fills the list that conversationOf() searches. If no conversation
  // has two messages, nothing is selected.
  standardFolders(model);
  if (auto thread = conversationOf(model, 2)) openConversation(model, thread->id());
}

Screens readerScreens() {
  Screens screens;
  // Shared by the two screens that show generated text, the summary and the assistant.
  auto withCanned = cannedGeneration(true);
  screens.push_back({"reader-conversation", true, 0, openCodeConversation, summarized, withCanned});
  screens.push_back({"reader-messages", true, 0, openLongConversation, listWindow});
  screens.push_back({"reader-code-expired", true, 0, [](AppModel& model) {
                       mailbox(model, Mailbox::archive);
                       // mailbox() has already waited for the archive's list. The return ends the
                       // search at the first match.
                       for (const auto& thread : model.threads())
                         if (thread.subject.find("sign-in code") != std::string::npos) return openConversation(model, thread.id());
                     }, listWindow});
  screens.push_back({"reader-empty", true, 0, [](AppModel& model) { mailbox(model, Mailbox::archive); }, listWindow});
  screens.push_back({"reader-nothing", true, 0, [](AppModel& model) { mailbox(model, Mailbox::junk); }, listWindow});
  screens.push_back({"reader-menu-reply", true, 0, openLongConversation,
                     [](QuillmereApp& app) { return toolbarMenu(app, "replyButton", "splitEntries"); }});
  screens.push_back({"reader-menu-folder", true, 0, openLongConversation,
                     [](QuillmereApp& app) { return toolbarMenu(app, "folderMenuButton", "entries"); }});
  screens.push_back({"reader-menu-snooze", true, 0, openLongConversation,
                     [](QuillmereApp& app) { return toolbarMenu(app, "snoozeMenuButton", "entries"); }});
  screens.push_back({"reader-menu-more", true, 0, openLongConversation,
                     [](QuillmereApp& app) { return toolbarMenu(app, "moreMenuButton", "entries"); }});
  screens.push_back({"reader-assistant", true, 0, [](AppModel& model) {
                       openLongConversation(model);
                       model.setShowsThreadAssistant(true);
                     }, listWindow, withCanned});
  screens.push_back({"reader-bulk", true, 0, [](AppModel& model) {
                       std::set<std::string> ids;
                       // Takes fewer when the list is shorter than three. Nothing is awaited here,
                       // so the list must be loaded before this step runs.
                       for (size_t i = 0; i < 3 && i < model.threads().size(); ++i) ids.insert(model.threads()[i].id());
                       model.setSelectedIDs(ids);
                     }, listWindow});
  return screens;
}

}  // namespace quillmere::tour
