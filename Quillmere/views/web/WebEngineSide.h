#pragma once

#include "views/web/WebEngineModule.h"

namespace quillmere {

// The web engine module's side of WebEngineModule, over MessageWebEngine,
// MessageWebViews and MicrosoftSignInWeb. The first use registers our
// schemes with the engine. Main thread only.
WebEngineModule& webEngineSide();

// For programs that link the module's side in (tests, benchmarks, the
// screenshots): registers the schemes now (before the application object
// exists, if they like) and installs it as the process's module.
void useLinkedWebEngine();

}  // namespace quillmere
