// GoogleTest main for the web views: the web engine is prepared (the
// message page scheme, the sign-in callback scheme, shared GL contexts)
// before the QGuiApplication exists, on the offscreen platform and outside
// the engine's sandbox, with a HOME of its own whose NSS database trusts the
// test CA.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "tests/support/TempDir.h"
#include "tests/support/qt/QmlWarnings.h"
#include "tests/support/qt/QtWait.h"
#include "tests/support/qt/WebEngineTrust.h"
#include "views/web/WebEngineModule.h"
#include "views/web/WebEngineSide.h"

int main(int argc, char** argv) {
  quillmere::testing::prepareHeadlessEnvironment();
  quillmere::testing::ScopedHome home;
  quillmere::testing::trustTestCAInWebEngine(home.home());
  quillmere::WebEngineModule::prepareApplication();
  quillmere::useLinkedWebEngine();
  int result = 0;
  {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    quillmere::testing::failTestsOnQmlProblems();
    result = RUN_ALL_TESTS();
  }
  return result;
}
