// The composer in the running application, full and docked, at every width
// of the main window from its minimum up: the whole bottom bar stays inside
// the card and the window, the formatting controls give way (row, then
// menu, then nothing) only as the window narrows and after the From line,
// and no text or control of the window is cut.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>

#include <functional>

#include "app/QuillmereApp.h"
#include "models/app/AppModel.h"
#include "models/composer/ComposerHost.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/design/ClippedText.h"

namespace quillmere {
namespace {

using testing::ScopedHome;
using testing::waitUntil;

// The item of that name under `parent`, shown (or hidden, too, when asked).
QQuickItem* visibleItem(QQuickItem* parent, const QString& name, bool orHidden = false) {
  for (QQuickItem* child : parent->childItems()) {
    if (!orHidden && !child->isVisible()) continue;
    if (child->objectName() == name) return child;
    if (QQuickItem* found = visibleItem(child, name, orHidden)) return found;
  }
  return nullptr;
}

QRectF sceneRect(const QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

bool within(const QRectF& inner, const QRectF& outer) { return outer.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inner); }

class ComposerWidths : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    AppModelOptions options;
    options.demo = true;
    options.directory = home_.home() / "data";
    app_ = std::make_unique<QuillmereApp>(options, LaunchSteps{});
    ASSERT_TRUE(waitUntil([&] { return !app_->model().threads().empty(); }));
  }
  QQuickWindow* window() { return app_->mainWindow(); }
  ComposerView* composer() { return ComposerHost::of(&app_->model())->composer(); }

  // Resizes the window and turns the event loop until it has that width and
  // the card, its bar and the formatting controls hold still across two
  // looks 50 ms apart: a fixed wait ran out on a loaded machine while the
  // layout was still following the new width.
  bool resizeAndSettle(int width) {
    window()->resize(width, 820);
    if (!waitUntil([&] { return window()->width() == width && window()->contentItem()->width() == width; }))
      return false;
    QString last;
    return waitUntil([&] {
      window()->grabWindow();
      QString now;
      for (const char* name : {"composerCard", "composerBottomBar", "formattingBar"}) {
        QQuickItem* item = visibleItem(window()->contentItem(), QString::fromLatin1(name), true);
        if (!item) return false;
        const QRectF r = sceneRect(item);
        now += QStringLiteral("%1,%2,%3,%4,%5;").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                   .arg(item->property("form").toInt());
      }
      const bool still = now == last;
      last = now;
      if (!still) testing::processEventsFor(std::chrono::milliseconds(50));
      return still;
    });
  }

  ScopedHome home_;
  std::unique_ptr<QuillmereApp> app_;
};

TEST_P(ComposerWidths, TheBarFitsAndFormattingGivesWayFirstAtEveryWidth) {
  AppModel& model = app_->model();
  const bool docked = QString::fromLatin1(GetParam()) == QLatin1String("docked");
  if (docked) {
    model.setSelectedThreadID(model.threads().front().id());
    ASSERT_TRUE(waitUntil([&] { return !model.messages().empty(); }));
    model.reply(false);
  } else {
    model.newMessage();
  }
  ASSERT_TRUE(waitUntil([&] { return composer() != nullptr; }));
  composer()->setTo(QStringLiteral("Priya Shah <priya@northwindlabs.com>, Marcus Lee <marcus@northwindlabs.com>"));

  // From the window's minimum to wide; the form of the formatting controls
  // (0 row, 1 menu, 2 nothing) may only stay or come back as it widens.
  // Then again with the longest error the picker gives.
  int lastForm = 2;
  const int widths[] = {980, 1000, 1040, 1080, 1120, 1200, 1320, 1500, 1680};
  for (int pass = 0; pass < 2; ++pass) {
  const bool error = pass == 1;
  if (error)
    composer()->setAttachmentError(
        QStringLiteral("Attachments are limited to 25 MB in total. Site video.mov wasn't added."));
  for (int width : widths) {
    SCOPED_TRACE(::testing::Message() << width << (error ? " with the error" : ""));
    ASSERT_TRUE(resizeAndSettle(width)) << "the window never settled at that width";
    QQuickItem* card = visibleItem(window()->contentItem(), QStringLiteral("composerCard"));
    QQuickItem* bar = visibleItem(window()->contentItem(), QStringLiteral("composerBottomBar"));
    ASSERT_TRUE(card && bar);
    const QRectF cardRect = sceneRect(card);
    EXPECT_TRUE(within(cardRect, QRectF(0, 0, window()->width(), window()->height())))
        << "the card runs past the window: " << cardRect.right() << " > " << window()->width();
    for (const char* name : {"sendButton", "laterMenu", "writeToggle", "attachButton", "snippetMenu", "followUpMenu",
                             "discardButton"}) {
      QQuickItem* control = visibleItem(bar, QString::fromLatin1(name));
      ASSERT_TRUE(control) << name << " is gone";
      EXPECT_TRUE(within(sceneRect(control), cardRect)) << name << " is cut by the card's edge";
    }
    QQuickItem* formatting = visibleItem(bar, QStringLiteral("formattingBar"), true);
    ASSERT_TRUE(formatting);
    const int form = formatting->property("form").toInt();
    if (!error) {
      EXPECT_LE(form, lastForm) << "the formatting controls came back narrower";
      lastForm = form;
    } else {
      // Whole, in the bar or above it.
      EXPECT_TRUE(visibleItem(card, QStringLiteral("attachmentError")) ||
                  visibleItem(card, QStringLiteral("attachmentErrorLine")));
    }
    if (form != 2) {
      EXPECT_TRUE(within(sceneRect(formatting), sceneRect(bar))) << "the formatting controls are cut";
    }
    // Nothing else of the window is cut either.
    for (const auto& cut : findClippedText(window())) ADD_FAILURE() << describe(cut).toStdString();
  }
  if (!error) {
    EXPECT_EQ(lastForm, 0) << "a wide window shows the formatting row";
  }
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, ComposerWidths, ::testing::Values("full", "docked"));

}  // namespace
}  // namespace quillmere
