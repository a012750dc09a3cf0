#pragma once

#include <QString>

namespace quillmere {

// Qt 6.4's web engine module, when QML first imports it, registers three of
// its value types in a way its own QML registration warns about, once per
// process: "QWebEngineCertificateError is neither a QObject, nor default-
// and copy-constructible. You should not use it as a QML type." (and the same
// for QWebEngineFullScreenRequest and QWebEngineLoadingInfo). They say nothing
// about this program and nothing can be done about them short of patching Qt.

// True for exactly those three lines.
bool isWebEngineTypeNotice(const QString& message);

// Installs a message handler, ahead of the one installed before it, that
// drops those lines and passes every other message on. Call once, on the
// main thread, before the first QML engine; does nothing on a Qt that no
// longer prints them.
void dropWebEngineTypeNotices();

}  // namespace quillmere
