#pragma once

class QQmlEngine;

namespace quillmere {

class Appearance;
class SystemMotion;

// Readies a QML engine for the views: the interface face as the
// application's font (see Typography::interfaceFont), the image providers of the design
// (tinted symbols and illustrations, the application icon),
// a network that fetches nothing (see ClosedNetwork.h), the controls'
// palette following the theme (see ControlsPalette.h), and Return on a
// focused button (see ButtonKeys.h). Call once per engine before loading
// any view.
void installDesignSystem(QQmlEngine& engine);

// Makes the design follow the application from start-up on, before any
// window exists: Theme.dark takes the appearance controller's `dark`, and
// Motion.reduced the desktop's wish for less motion, now and on every change.
// Both must outlive the application's windows. Call once; main thread.
void connectDesignSystem(Appearance& appearance, SystemMotion& motion);
// The same for the application: the shared appearance controller and the
// desktop portal's motion setting. Needs the application object.
void connectDesignSystem();

}  // namespace quillmere
