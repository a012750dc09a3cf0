#pragma once

class QQmlEngine;

namespace quillmere {

// Readies a QML engine for the views: the design system (see
// installDesignSystem) and the image providers of the views themselves,
// sender pictures from the shared avatar store and file icons; the image
// plugins start loading (see loadImagePluginsAhead). Call once per engine
// before loading any view; main thread.
void installViews(QQmlEngine& engine);

}  // namespace quillmere
