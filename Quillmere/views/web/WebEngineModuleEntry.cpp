// The web engine module's one export (see WebEngineModule): the library
// libquillmere-web.so that the application loads when it first needs the
// engine.
#include "views/web/WebEngineSide.h"
#include "views/web/WebLog.h"

extern "C" __attribute__((visibility("default"))) quillmere::WebEngineModule* quillmere_web_engine_module(
    quillmere::WebEngineModule::LogWriter writer) {
  quillmere::WebLog::setWriter(writer);
  return &quillmere::webEngineSide();
}
