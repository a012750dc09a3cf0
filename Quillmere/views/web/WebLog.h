#pragma once

#include "views/web/WebEngineModule.h"

namespace quillmere::WebLog {

// Where the web engine side's lines go. In the module, the application's
// writer (given when it is loaded), so that they are redacted with the
// secrets the application holds; linked into a program, Log itself.
// Main thread only.
void setWriter(WebEngineModule::LogWriter writer);

// An error line of `category`, printf-style.
void error(const char* category, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace quillmere::WebLog
