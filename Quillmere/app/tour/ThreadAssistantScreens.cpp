// The assistant panel beside an open conversation: its summary, an answer,
// and no language model.
#include "app/tour/Tour.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QQuickWindow>

#include "app/QuillmereApp.h"
#include "models/reader/ThreadAssistantPanelModel.h"

namespace quillmere::tour {

void openWithAssistant(AppModel& model) {
  model.setShowsThreadAssistant(true);
  // With an empty list the panel stays open over no conversation.
  if (model.threads().empty()) return;
  const std::string id = model.threads().front().id();
  model.setSelectedThreadID(id);
  // Waits for two things: the messages have arrived and no summary is being written any more.
  // Either one alone could leave the panel half filled. Five seconds is the limit.
  for (QDeadlineTimer deadline(5000); !deadline.hasExpired() && (model.messages().empty() || model.summarizingThreadID());)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

namespace {

QQuickWindow* askAboutIt(QuillmereApp& app) {
  auto* panel = app.mainWindow()->findChild<ThreadAssistantPanelModel*>();
  // Without a panel the question is skipped and the window returned as it is. Otherwise events run
  // until the answer is complete or five seconds have passed.
  if (panel) {
    panel->setQuestion(QStringLiteral("When is the board call?"));
    panel->ask();
    for (QDeadlineTimer deadline(5000); !deadline.hasExpired() && panel->isAnswering();)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return app.mainWindow();
}

}  // namespace

// The screens share one preparation and differ in the window step and in the flag given to
// cannedGeneration(), which is false just for the one without an engine.
Screens threadAssistantScreens() {
  return {
      {"thread-assistant", true, 0, openWithAssistant, mainWindowOf,
       cannedGeneration(true)},
      {"thread-assistant-answer", true, 0, openWithAssistant, askAboutIt, cannedGeneration(true)},
      {"thread-assistant-no-engine", true, 0, openWithAssistant, mainWindowOf,
       cannedGeneration(false)},
  };
}

}  // namespace quillmere::tour
