// GoogleTest main for models: a QCoreApplication exists for the whole run, so
// models can post to the main thread and tests can turn its event loop.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/support/qt/QmlWarnings.h"
#include "tests/support/qt/QtWait.h"

int main(int argc, char** argv) {
  quillmere::testing::prepareHeadlessEnvironment();
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  quillmere::testing::failTestsOnQmlProblems();
  return RUN_ALL_TESTS();
}
