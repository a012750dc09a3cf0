#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace quillmere::testing {

// Whether a printed message is a QML error or warning: a diagnostic located
// in a .qml file (a failed binding, an unknown property, a component that
// won't load), a JavaScript TypeError or ReferenceError, a binding loop, a
// value that cannot be assigned, or console.warn / console.error from QML
// (not a web page's console).
// Works on a message as Qt hands it to a handler and on a line the
// application printed to its standard error.
bool isQmlProblem(QtMsgType type, const QString& category, const QString& message);
bool isQmlProblemLine(const QString& line);

// Installs a message handler that passes every message on to the one before
// it and calls `onProblem` with each QML problem, on the thread that printed
// it. One per process, installed before the first engine exists; a test
// that installs its own handler should chain to the one it replaces.
void reportQmlProblems(std::function<void(const QString& message)> onProblem);

// For the GoogleTest mains: each QML problem fails the test that printed it.
void failTestsOnQmlProblems();

}  // namespace quillmere::testing
