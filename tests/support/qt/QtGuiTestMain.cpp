// GoogleTest main for views: a QGuiApplication on the offscreen platform.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "tests/support/qt/QmlWarnings.h"
#include "tests/support/qt/QtWait.h"

int main(int argc, char** argv) {
  quillmere::testing::prepareHeadlessEnvironment();
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  quillmere::testing::failTestsOnQmlProblems();
  return RUN_ALL_TESTS();
}
