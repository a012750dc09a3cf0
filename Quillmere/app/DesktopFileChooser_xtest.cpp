// The file chooser on a desktop without the file chooser portal (the bus
// here has none): Add from File in the AI pane shows the application's own
// chooser, offering model files, and imports what is chosen there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>

#include <fstream>

#include "app/DesktopFileChooser.h"
#include "models/ai/LocalAIManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using testing::waitUntil;

QFileDialog* shownChooser() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    if (dialog && dialog->isVisible() && dialog->objectName() == "attachmentPicker") return dialog;
  }
  return nullptr;
}

TEST(DesktopFileChooser, WithoutAPortalAddFromFileShowsTheApplicationsChooser) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "Models");
  std::ofstream(dir / "other.gguf") << "GGUF";
  DesktopFileChooser chooser;
  FileChooser::installShared(&chooser);
  LocalAIManager manager(LocalAIManager::Environment{
      .settings = Settings(dir / "settings.json"),
      .folder = dir / "Models",
      .catalog = {{.id = "one", .name = "Model one", .summary = "", .url = "https://example.com/one-Q4.gguf", .bytes = 4}}});

  manager.importModels();
  QFileDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = shownChooser()) != nullptr; }));
  EXPECT_EQ(dialog->windowTitle(), "Choose a model file: one-Q4.gguf");
  EXPECT_EQ(dialog->nameFilters(), QStringList{"GGUF (*.gguf *.GGUF)"});
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);

  // The file's name typed where the dialog takes it, as a person would.
  dialog->setDirectory(QString::fromStdString(dir.path().string()));
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_TRUE(name);
  name->setText(QStringLiteral("other.gguf"));
  static_cast<QDialog*>(dialog)->accept();  // as its Open button does
  EXPECT_TRUE(waitUntil([&] { return manager.downloadError().has_value(); }));
  EXPECT_EQ(manager.downloadError(), "other.gguf isn't one of the models Quillmere runs.");
  FileChooser::installShared(nullptr);
}

}  // namespace
}  // namespace quillmere
