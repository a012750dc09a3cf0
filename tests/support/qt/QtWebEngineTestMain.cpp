// GoogleTest main for the message web view: the web engine is prepared (our
// page scheme, the Quick integration) before the QGuiApplication exists, on
// the offscreen platform and outside the engine's sandbox.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "tests/support/qt/QtWait.h"
#include "views/reader/MessageWebEngine.h"

int main(int argc, char** argv) {
  quillmere::testing::prepareHeadlessEnvironment();
  quillmere::MessageWebEngine::prepare();
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
