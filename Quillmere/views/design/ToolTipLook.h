#pragma once

class QQmlEngine;

namespace quillmere {

// Makes every attached ToolTip of `engine`'s items show the design's
// tooltip (ToolTipLook.qml) instead of the controls style's pale box. The
// controls keep one tooltip per engine, made on first use from the style;
// this makes it first. Call once per engine, after the views' import path
// is set and before any item shows a tooltip; main thread. A failure is
// logged and leaves the style's tooltip.
void installToolTipLook(QQmlEngine& engine);

}  // namespace quillmere
