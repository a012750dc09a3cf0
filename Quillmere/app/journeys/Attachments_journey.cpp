// Attachments as a person meets them: a file picked with the paperclip in
// the chooser (the application's own file dialog where no desktop portal
// answers, as on a machine set up by scripts/setup.sh) goes out with the
// message; and an attachment no application on this computer opens says
// so, and is saved to Downloads from the toast.
#include <QApplication>
#include <QFileDialog>
#include <QQuickItem>

#include <filesystem>
#include <fstream>

#include "app/journeys/Journey.h"
#include "models/composer/ComposerHost.h"
#include "models/composer/ComposerView.h"
#include "platform/Paths.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class AttachmentsJourney : public Journey {
 protected:
  ComposerView* composer() const { return ComposerHost::of(&model())->composer(); }
};

TEST_F(AttachmentsJourney, APickedFileGoesOutWithTheMessage) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")});
  const auto file = home().home() / "notes.txt";
  std::ofstream(file) << "Twelve chairs, two tables.";

  key("c");
  ASSERT_TRUE(waitFor([&] { return composer() != nullptr; }));
  type("bob@example.org");
  // Past the Cc / Bcc button to Subject.
  key("Tab");
  key("Tab");
  type("The list");
  click(item(QStringLiteral("attachButton")));
  QFileDialog* chooser = nullptr;
  ASSERT_TRUE(waitFor([&] { return (chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); }))
      << "no chooser showed";
  ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == chooser; })) << "the chooser has no keyboard";
  type(file.string());
  key("Return");
  ASSERT_TRUE(waitFor([&] { return composer()->attachmentCount() == 1; })) << "nothing attached";
  EXPECT_EQ(composer()->attachmentError(), "");
  ASSERT_TRUE(waitFor([&] { return window()->isActive(); })) << "the main window did not get the keyboard back";

  model().setUndoSendDelay(0);
  key("ctrl+Return");
  ASSERT_TRUE(waitFor([&] { return !smtp().received().empty(); }, 30s)) << "not sent";
  const std::string data = smtp().received().front().data;
  EXPECT_NE(data.find("filename=notes.txt"), std::string::npos) << data;
  EXPECT_NE(data.find("VHdlbHZlIGNoYWlycywgdHdvIHRhYmxlcy4="), std::string::npos) << "not the file's bytes: " << data;
  EXPECT_NE(data.find("Subject: The list"), std::string::npos) << data;
}

// No application opens a PDF on the journeys' machine: the click that
// would hand it to one says so, and the toast's button saves it.
TEST_F(AttachmentsJourney, AFileNoApplicationOpensIsSavedFromTheToast) {
  start({messageWithFile(1, "The report", "report.pdf", "application/pdf", "JVBERi0xLjQKJcOkw7zDtsOfCg==", true)});
  click(item(QStringLiteral("threadTable")), QPointF(200, 30 + 38));
  ASSERT_TRUE(waitFor([&] { return model().openThread().has_value() && !model().messages().empty(); }));
  click(item(QStringLiteral("attachmentTile"), 30s));
  QQuickItem* toast = shownToast("Couldn't open report.pdf");
  ASSERT_TRUE(toast) << (model().toast() ? model().toast()->message : "no toast");
  QQuickItem* save =
      findVisible(toast, [](QQuickItem* item) { return item->objectName() == QLatin1String("toastAction"); });
  ASSERT_TRUE(save);
  click(save);
  const auto saved = Paths::downloads() / "report.pdf";
  EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(saved); }, 30s)) << saved;
  EXPECT_TRUE(shownToast("Saved report.pdf to Downloads"));
}

}  // namespace
}  // namespace quillmere::testing
