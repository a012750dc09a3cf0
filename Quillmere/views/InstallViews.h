#pragma once

class QObject;
class QQmlEngine;

namespace quillmere {

// Readies a QML engine for the views: the views' module on its import path,
// the design system (see
// installDesignSystem), the design's tooltip (installToolTipLook) and the
// image providers of the views themselves, sender pictures from the shared
// avatar store and file icons; the image
// plugins start loading (see loadImagePluginsAhead). Call once per engine
// before loading any view; main thread.
void installViews(QQmlEngine& engine);

// Starts loading the QML types of the views a start does not show, which
// the window loads from their files the first time one shows (an open
// conversation, a composer): they load on the engine's loader thread, so
// that first time finds them ready rather than waiting for them. What keeps
// them loaded is a child of `owner`. Main thread, after installViews.
void loadViewTypesAhead(QQmlEngine& engine, QObject* owner);

}  // namespace quillmere
