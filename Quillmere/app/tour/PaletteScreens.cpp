// The command palette: empty, over a conversation, filtered, a structured
// search and no match.
#include "app/tour/Tour.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QQuickWindow>

#include "app/QuillmereApp.h"
#include "models/palette/CommandPaletteModel.h"

namespace quillmere::tour {

namespace {

// The palette over the demo inbox, with the newest conversation open when
// `openConversation`, and `query` typed.
std::function<QQuickWindow*(QuillmereApp&)> palette(bool openConversation, const char* query) {
  return [openConversation, query](QuillmereApp& app) {
    AppModel& model = app.model();
    for (int i = 0; i < 150 && model.threads().empty(); ++i) settle();
    if (openConversation && !model.threads().empty()) model.setSelectedThreadID(model.threads().front().id());
    model.setIsPaletteOpen(true);
    settle(20);
    if (auto* commands = app.mainWindow()->findChild<CommandPaletteModel*>())
      commands->setQuery(QString::fromUtf8(query));
    // Frames drawn one after the other run the fade to its end.
    for (QDeadlineTimer deadline(500); !deadline.hasExpired();) {
      app.mainWindow()->grabWindow();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return app.mainWindow();
  };
}

}  // namespace

Screens paletteScreens() {
  Screens screens;
  screens.push_back({"palette-empty", true, 0, standardFolders, palette(false, "")});
  screens.push_back({"palette-conversation", true, 0, standardFolders, palette(true, "")});
  screens.push_back({"palette-filtered", true, 0, standardFolders, palette(true, "arch")});
  screens.push_back({"palette-structured", true, 0, standardFolders, palette(true, "unread")});
  screens.push_back({"palette-no-match", true, 0, standardFolders, palette(true, "quarterly budget")});
  return screens;
}

}  // namespace quillmere::tour
