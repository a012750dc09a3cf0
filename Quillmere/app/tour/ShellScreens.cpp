// The main window as it opens, and its panels, sheets and toast.
#include "app/tour/Tour.h"

#include <QQuickWindow>

#include "app/QuillmereApp.h"
#include "models/sidebar/FoldersSectionModel.h"

namespace quillmere::tour {

// Both entries stop after the preparation step, so the remaining members of Screen keep their
// defaults. The first has an empty step and the second adds the standard folders.
Screens startScreens() {
  return {
      {"main-onboarding", false, 0, {}},
      {"main-demo", true, 0, standardFolders},
  };
}

Screens shellScreens() {
  return {
      {"sidebar-hidden", true, 0, [](AppModel& model) { model.setIsSidebarVisible(false); }},
      {"triage", true, 0, [](AppModel& model) { model.startTriage(); }},
      {"toast", true, 0, [](AppModel& model) {
         Toast toast;
         toast.message = "Archived";
         toast.symbol = "archivebox.fill";
         toast.actionTitle = "Undo";
         // The action is an empty lambda, so choosing Undo here changes nothing.
         model.presentToast(toast, false, [] {}, 600);
       }},
      {"folder-sheet-create", true, 0, [](AppModel& model) {
         standardFolders(model);
         // This sheet is given an account and no folder, while the next one is given a folder and
         // no account.
         model.setFolderSheet(FolderSheet{FolderSheet::Create{std::string("demo-studio"), std::nullopt, std::nullopt}});
       }},
      {"folder-sheet-label", true, 0, [](AppModel& model) {
         standardFolders(model);
         // userFolder() reads the model, so standardFolders() has to come first: it waits for the
         // snapshot that brings the folder in. Otherwise the sheet would get an empty record.
         model.setFolderSheet(FolderSheet{FolderSheet::Create{std::nullopt, userFolder(model, "Clients"), std::nullopt}});
       }},
      {"folder-sheet-rename", true, 0, [](AppModel& model) {
         standardFolders(model);
         model.setFolderSheet(FolderSheet{FolderSheet::Rename{userFolder(model, "Projects")}});
       }},
      {"folder-delete-confirmation", true, 0, standardFolders, [](QuillmereApp& app) {
         auto* folders = app.mainWindow()->findChild<FoldersSectionModel*>();
         // The folder was made in the preparation step, so its id can be looked up now. Without a
         // folders model the plain window is returned.
         if (folders) folders->requestDelete(userFolder(app.model(), "Projects").id);
         return app.mainWindow();
       }},
  };
}

}  // namespace quillmere::tour
