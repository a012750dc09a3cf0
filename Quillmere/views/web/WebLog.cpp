/*
 * Formats each error line here and hands the finished text to the installed writer, or to Log
 * while there is none.
 */
#include "views/web/WebLog.h"

#include <cstdarg>
#include <cstdio>

#include "platform/Log.h"

namespace quillmere::WebLog {
namespace {

WebEngineModule::LogWriter writer = nullptr;

}  // namespace

void setWriter(WebEngineModule::LogWriter newWriter) { writer = newWriter; }

void error(const char* category, const char* format, ...) {
  // Longer lines are cut to kMessageLimit characters; the extra one holds the terminating null.
  char line[Log::kMessageLimit + 1];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  if (writer) {
    writer(category, line);
  } else {
    Log(kApplicationID, category).error("%s", line);
  }
}

}  // namespace quillmere::WebLog
