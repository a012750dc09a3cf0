/*
 * Turns each reported QML problem into a non-fatal GoogleTest failure, so the test runs on.
 */
#include <gtest/gtest.h>

#include "tests/support/qt/QmlWarnings.h"

namespace quillmere::testing {

void failTestsOnQmlProblems() {
  reportQmlProblems([](const QString& message) { ADD_FAILURE() << "QML problem: " << message.toStdString(); });
}

}  // namespace quillmere::testing
