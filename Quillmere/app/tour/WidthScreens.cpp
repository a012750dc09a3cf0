// The windows from their minimum width to wide: the main window from 980
// (the welcome page, the sidebar and the list, triage, a conversation open
// and the composer, full and docked, the conversation's assistant); the
// settings window from 700.
#include "app/tour/Tour.h"

#include <QQuickWindow>

#include "models/composer/ComposerHost.h"

namespace quillmere::tour {

Screens widthScreens() {
  Screens screens;
  for (int width : {980, 1120, 1680}) {
    const std::string at = "-width-" + std::to_string(width);
    screens.push_back({"onboarding" + at, false, 0, {}, atWidth(width, mainWindowOf)});
    screens.push_back({"list" + at, true, 0, {}, atWidth(width, listWindow)});
    screens.push_back({"triage" + at, true, 0, triageOpen,
                       atWidth(width, [](QuillmereApp& app) { return runFrames(app); })});
    screens.push_back({"main" + at, true, 0, openLongConversation, atWidth(width, mainWindowOf)});
    screens.push_back({"composer" + at, true, 0, newMessageWriting, atWidth(width, mainWindowOf)});
    screens.push_back({"composer-docked" + at, true, 0, dockedReply, atWidth(width, mainWindowOf)});
  }
  for (int width : {700, 820, 1000})
    screens.push_back({"settings-width-" + std::to_string(width), true, 0, {}, atWidth(width, generalSettings)});
  // The panel beside a conversation at the window's minimum.
  screens.push_back({"thread-assistant-width-980", true, 0, openWithAssistant, atWidth(980, mainWindowOf),
                     cannedGeneration(true)});
  // A docked reply beside it: wide; narrowed, the sidebar folded and the
  // panel toward its least width; closed for want of room.
  for (int width : {1680, 1050, 1000})
    screens.push_back({"thread-assistant-docked-width-" + std::to_string(width), true, 0, [](AppModel& model) {
                         model.setShowsThreadAssistant(true);
                         dockedReply(model);
                       }, atWidth(width, mainWindowOf), cannedGeneration(true)});
  // At the minimum the bar has no room for the attachment error beside it.
  screens.push_back({"composer-attachment-error-width-980", true, 0, [](AppModel& model) {
                       newMessageWithFiles(model);
                       if (auto* view = ComposerHost::of(&model)->composer())
                         view->setAttachmentError(
                             QStringLiteral("Attachments are limited to 25 MB in total. Site video.mov wasn't added."));
                     }, atWidth(980, mainWindowOf)});
  screens.push_back({"composer-docked-schedule-width-980", true, 0, dockedReply, [](QuillmereApp& app) {
                       atWidth(980, mainWindowOf)(app);
                       return withComposer(app, [](ComposerView& view) { view.chooseSendTime(); });
                     }});
  return screens;
}

}  // namespace quillmere::tour
