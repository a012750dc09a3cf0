import QtQuick
import Quillmere

// A setup page's primary actions. Where the page is taller than the window
// and they would fall below its bottom edge, they stay whole at that edge,
// on a strip of the window's background, until the page scrolls them into
// their place. A direct child of the page; the page's StepFrame, found
// above it, says where the window shows the page.
Item {
    id: pinned

    readonly property Item frame: {
        for (let up = parent; up; up = up.parent) {
            if (up.viewBottom !== undefined) return up;
        }
        return null;
    }
    // How far the actions are lifted from their place: 0 or less.
    readonly property real shift: frame ? Math.min(0, frame.viewBottom - Units.xl - (y + height)) : 0

    objectName: "pinnedActions"
    // Over the rest of the page, which scrolls beneath them.
    z: 1
    transform: Translate { y: pinned.shift }

    Rectangle {
        objectName: "pinnedStrip"
        visible: pinned.shift < 0
        z: -1
        x: pinned.frame ? pinned.frame.viewLeft - pinned.x : 0
        y: -Units.xl
        width: pinned.frame ? pinned.frame.viewWidth : 0
        height: pinned.height + 2 * Units.xl
        color: Theme.windowBackground
        Hairline {
            width: parent.width
        }
    }
}
