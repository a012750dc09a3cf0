// The toast view against a stand-in for the application model's toasts.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/QQmlExtensionPlugin>

#include <memory>

#include "models/app/AppModel.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/testing/ViewWindow.h"

namespace quillmere {
namespace {

// The model's side of the action sequence: the toast and its action, and a
// toast held back while the first one is shown.
constexpr const char* kScene = R"(
import QtQuick
import Quillmere

Item {
    id: scene
    property var toast: ({ id: "1", message: "Archived", symbol: "archivebox.fill", tone: 2, actionTitle: "Undo", duration: 6 })
    property var deferredToast: ({ id: "2", message: "Code copied", symbol: "doc.on.doc.fill", tone: 0, actionTitle: "", duration: 6 })
    property var toastAction: function() { scene.undoRuns += 1 }
    property int undoRuns: 0
    property int dismissals: 0

    function runToastAction() {
        const action = toastAction
        dismissals += 1
        toast = null
        toastAction = null
        if (action) action()
        if (deferredToast) { toast = deferredToast; deferredToast = null }
    }

    ToastView { objectName: "view"; toast: scene.toast; model: scene }
}
)";

// Each test builds its own engine and scene, so changed properties never leak between tests. The
// scene passes itself to the view as `model`, so a click on the view's button ends in the scene's
// `runToastAction`, whose counters the tests read back.
class ToastViewTest : public ::testing::Test {
 protected:
  ToastViewTest() {
    testing::prepareViewEngine(engine_);
    QQmlComponent component(&engine_);
    // The text is compiled from memory; the URL is the base for relative lookups and the file name
    // in error messages.
    component.setData(kScene, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
    scene_.reset(component.create());
    // A constructor cannot use the fatal ASSERT macros, which return from the function. A failed
    // load is only recorded here, and `view_` stays null, which is why each fixture test begins by
    // asserting it.
    EXPECT_TRUE(scene_) << component.errorString().toStdString();
    view_ = scene_ ? scene_->findChild<QQuickItem*>(QStringLiteral("view")) : nullptr;
  }

  // Looks up a descendant by `objectName` and gives null when none matches. Call it only once
  // `view_` is known to be set.
  QObject* part(const char* name) { return view_->findChild<QObject*>(QString::fromLatin1(name)); }

  // The order matters: members are destroyed in reverse, so the scene goes before the engine that
  // made it. `view_` is borrowed from the scene's tree and must not be deleted.
  QQmlEngine engine_;
  std::unique_ptr<QObject> scene_;
  QQuickItem* view_ = nullptr;
};

TEST_F(ToastViewTest, ActionToastShowsRingButtonAndSmallSymbol) {
  ASSERT_TRUE(view_);
  EXPECT_TRUE(part("toastRing")->property("visible").toBool());
  EXPECT_TRUE(part("toastAction")->property("visible").toBool());
  EXPECT_DOUBLE_EQ(part("toastSymbol")->property("size").toDouble(), 9.5);
  EXPECT_EQ(part("toastMessage")->property("text").toString(), "Archived");
  EXPECT_GE(view_->height(), 38);
  EXPECT_LE(view_->width(), 520);

  // The ring runs down from full.
  const double start = view_->property("remaining").toDouble();
  // Read as seconds, a duration of 6 loses 0.2 / 6, about 0.03, in this wait if the ring falls
  // evenly. The lower bound of 0.5 leaves ample room for a slow machine.
  quillmere::testing::processEventsFor(std::chrono::milliseconds(200));
  const double later = view_->property("remaining").toDouble();
  EXPECT_LT(later, start);
  EXPECT_GT(later, 0.5);
}

TEST_F(ToastViewTest, ActionRunsOnceThenTheHeldBackToastShowsWithoutARing) {
  ASSERT_TRUE(view_);
  // Emitting the signal by name needs no shown window or mouse event, and the handlers have run
  // when the call returns. `runToastAction` clears toast "1", raises `undoRuns` to 1, then moves
  // toast "2" into its place, so the checks need no event processing.
  QMetaObject::invokeMethod(part("toastAction"), "clicked");
  EXPECT_EQ(scene_->property("undoRuns").toInt(), 1);
  EXPECT_EQ(scene_->property("dismissals").toInt(), 1);
  EXPECT_EQ(part("toastMessage")->property("text").toString(), "Code copied");
  EXPECT_FALSE(part("toastRing")->property("visible").toBool());
  EXPECT_FALSE(part("toastAction")->property("visible").toBool());
  // An empty `actionTitle` goes with the larger symbol: 12 here against 9.5 for the toast with a
  // button.
  EXPECT_DOUBLE_EQ(part("toastSymbol")->property("size").toDouble(), 12);
  // The button is gone with the action; the action never runs twice.
  EXPECT_EQ(scene_->property("undoRuns").toInt(), 1);
}

TEST_F(ToastViewTest, ANewToastIdRestartsTheRing) {
  ASSERT_TRUE(view_);
  quillmere::testing::processEventsFor(std::chrono::milliseconds(300));
  // Proves the ring has already moved. Without this, the last check could pass on a ring that had
  // never started.
  ASSERT_LT(view_->property("remaining").toDouble(), 0.99);
  // The same text under a new id is a new toast.
  QQmlComponent next(&engine_);
  // Only the id differs from the scene's first toast, "3" against "1", so a restart cannot come
  // from changed text or duration. Building it in QML gives the same kind of JavaScript object the
  // scene uses.
  next.setData("import QtQml\nQtObject { property var value: ({ id: \"3\", message: \"Archived\", symbol: \"archivebox.fill\", "
               "tone: 2, actionTitle: \"Undo\", duration: 6 }) }",
               QUrl(QStringLiteral("qrc:/test/Next.qml")));
  std::unique_ptr<QObject> holder(next.create());
  ASSERT_TRUE(holder);
  scene_->setProperty("toast", holder->property("value"));
  // No events are processed after the property is set, so the restart has to happen within the
  // change itself.
  EXPECT_GT(view_->property("remaining").toDouble(), 0.99);
}

TEST_F(ToastViewTest, AnActionTitleWithoutAnActionStillDismisses) {
  ASSERT_TRUE(view_);
  // An invalid QVariant reaches the QML properties as undefined, which fails both `if` tests in
  // `runToastAction`. The dismissal is counted before those tests, so it still reaches 1 while the
  // toast stays null and the message goes empty.
  scene_->setProperty("toastAction", QVariant());
  scene_->setProperty("deferredToast", QVariant());
  QMetaObject::invokeMethod(part("toastAction"), "clicked");
  EXPECT_EQ(scene_->property("undoRuns").toInt(), 0);
  EXPECT_EQ(scene_->property("dismissals").toInt(), 1);
  EXPECT_EQ(part("toastMessage")->property("text").toString(), "");
}

// Runs the view over a real AppModel. Declaration order carries the lifetimes: the view is
// destroyed first, then the engine, then the model they refer to, and the temporary home last.
TEST(ToastViewOverTheModel, ShowsTheModelsToastAndRunsItsActionOnce) {
  testing::ScopedHome home;
  AppModel::Options options;
  options.directory = home.home() / "data";
  AppModel model(options);
  QQmlEngine engine;
  testing::prepareViewEngine(engine);
  // The context property must be set before `create()`, as the bindings look up `appModel` by
  // name. The engine does not take ownership of the model.
  engine.rootContext()->setContextProperty(QStringLiteral("appModel"), &model);
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nimport Quillmere\nToastView { toast: appModel.toast; model: appModel }",
                    QUrl(QStringLiteral("qrc:/test/ModelToast.qml")));
  std::unique_ptr<QObject> view(component.create());
  ASSERT_TRUE(view) << component.errorString().toStdString();
  auto part = [&](const char* name) { return view->findChild<QObject*>(QString::fromLatin1(name)); };

  Toast toast;
  toast.message = "Archived";
  toast.symbol = "archivebox.fill";
  toast.actionTitle = "Undo";
  int undone = 0;
  model.offerToast(toast, [&] { ++undone; });
  EXPECT_EQ(part("toastMessage")->property("text").toString(), "Archived");
  EXPECT_TRUE(part("toastAction")->property("visible").toBool());

  // The click travels from the view into the model, which runs the callback and empties its toast.
  // No second toast was offered, so nothing takes its place.
  QMetaObject::invokeMethod(part("toastAction"), "clicked");
  EXPECT_EQ(undone, 1);
  EXPECT_EQ(model.toast(), std::nullopt);
  EXPECT_EQ(part("toastMessage")->property("text").toString(), "");
}

}  // namespace
}  // namespace quillmere
