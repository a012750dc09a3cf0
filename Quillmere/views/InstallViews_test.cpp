#include "views/InstallViews.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>

#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/testing/ViewWindow.h"

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

namespace quillmere {
namespace {

// The window loads these views from their files when they first show; what
// is loaded ahead must be those very files, or the head start is lost with
// no more than a line in the log.
TEST(InstallViews, TheViewsLoadedAheadAllLoad) {
  testing::ScopedHome home;
  QQmlEngine engine;
  testing::prepareViewEngine(engine);
  QObject owner;
  loadViewTypesAhead(engine, &owner);
  const auto components = owner.findChildren<QQmlComponent*>();
  ASSERT_FALSE(components.empty());
  ASSERT_TRUE(testing::waitUntil([&] {
    return std::none_of(components.begin(), components.end(), [](QQmlComponent* view) { return view->isLoading(); });
  }));
  for (QQmlComponent* view : components)
    EXPECT_TRUE(view->isReady()) << view->url().toString().toStdString() << ": " << view->errorString().toStdString();
}

}  // namespace
}  // namespace quillmere
