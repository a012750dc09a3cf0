// Apart from WebEngineSide.cpp: the module itself never installs its side
// (the application's WebEngineModule does), so it must not pull this in.
#include "views/web/WebEngineSide.h"

namespace quillmere {

void useLinkedWebEngine() { WebEngineModule::install(&webEngineSide()); }

}  // namespace quillmere
