import QtQuick
import Quillmere

// The keyboard focus made visible: a ring around the window's item with the
// keyboard focus while the keyboard is what the person uses (KeyboardFocus),
// so that after any Tab, Escape or shortcut the next key's target shows.
// Fields that take typing show their own focus (a caret and their ring) and
// get none, nor does the window's content as a whole, nor an item that
// shows the keyboard's place inside itself (a message page ringing its
// focused link, a menu highlighting its item: drawsFocus). One per window,
// over its content; it takes no input. What the keyboard moves to inside a
// scrolling view (a row under a conversation's reply bar, a field below a
// pane's fold) is scrolled into sight first (ScrollReveal.follow), so the
// ring never marks a place the person cannot see.
Item {
    id: ring

    readonly property Item target: Window.activeFocusItem
    readonly property bool shows: KeyboardFocus.isKeyboardInUse && Window.active && target !== null
                                  && target.visible && target.width > 0 && target.height > 0
                                  && target.readOnly !== false && !coversWindow && !drawnInside
    // The window's content itself (a page that went with the keyboard in
    // it): a ring round the whole window points at nothing.
    readonly property bool coversWindow: target !== null && target.width >= width && target.height >= height
    readonly property bool drawnInside: {
        for (let up = target; up; up = up.parent) {
            if (up.drawsFocus === true) return true
        }
        // A menu that has the keyboard itself, with no item marked: its
        // content (PopupMenu's list) says where the keyboard is.
        const content = target ? target.contentItem : null
        return content !== undefined && content !== null && content.drawsFocus === true
    }
    // The ring's rectangle in this item, kept inside the window.
    property rect area: Qt.rect(0, 0, 0, 0)
    // The ring keeps its gap round the target's own shape: a capsule gets a
    // capsule, a rounded button a ring with its corner grown by the gap. The
    // corner is the one the target names (focusRadius), else its
    // background's, else its own.
    readonly property real spread: 2 * Units.hairline + 1
    readonly property real targetRadius: {
        if (!target) return 0
        if (typeof target.focusRadius === "number") return target.focusRadius
        const background = target.background
        if (background && typeof background.radius === "number") return background.radius
        return typeof target.radius === "number" ? target.radius : Units.radiusChip - spread
    }
    readonly property color ringColor: Theme.accent

    objectName: "focusRing"
    z: 10000

    // Follows the target as it moves (a scrolled list, a resized pane): the
    // window tells before each frame it draws.
    function place() {
        // The target may have gone before the binding of `shows` hears of it.
        if (!shows || !target) return
        const spread = ring.spread
        const r = target.mapToItem(ring, 0, 0, target.width, target.height)
        const left = Math.max(Units.hairline, r.x - spread)
        const top = Math.max(Units.hairline, r.y - spread)
        const right = Math.min(ring.width - Units.hairline, r.x + r.width + spread)
        const bottom = Math.min(ring.height - Units.hairline, r.y + r.height + spread)
        const next = Qt.rect(left, top, Math.max(0, right - left), Math.max(0, bottom - top))
        if (next.x !== area.x || next.y !== area.y || next.width !== area.width || next.height !== area.height)
            area = next
    }
    onTargetChanged: {
        if (target && KeyboardFocus.isKeyboardInUse) ScrollReveal.follow(target)
        place()
    }
    onShowsChanged: place()
    onWidthChanged: place()
    onHeightChanged: place()
    Connections {
        target: ring.Window.window
        function onAfterAnimating() { ring.place() }
    }

    Rectangle {
        objectName: "focusRingShape"
        visible: ring.shows && width > 0 && height > 0
        x: ring.area.x
        y: ring.area.y
        width: ring.area.width
        height: ring.area.height
        radius: Math.min(ring.targetRadius + ring.spread, width / 2, height / 2)
        color: "transparent"
        border.width: 2 * Units.hairline
        border.color: ring.ringColor
    }
}
