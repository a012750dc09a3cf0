import QtQuick
import Quillmere

// The outline around text the AI writer wrote: a 1.5-point line inside a
// rounded rectangle (radius 8), its colour running from the accent through
// purple to blue, top leading to bottom trailing. Drawn on a canvas: the
// software renderer strokes no gradient. Fades in and out.
Canvas {
    id: glow

    property bool shown: false
    readonly property color accent: Theme.accent

    objectName: "aiGlow"
    visible: opacity > 0
    opacity: shown ? 1 : 0
    Behavior on opacity {
        enabled: !Motion.reduced
        NumberAnimation { duration: Motion.standardDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
    }

    onAccentChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onVisibleChanged: if (visible) requestPaint()

    onPaint: {
        const context = getContext("2d")
        context.reset()
        const line = 1.5
        const inset = line / 2
        const w = width - line
        const h = height - line
        if (w <= 0 || h <= 0) return
        const r = Math.min(8 - inset, w / 2, h / 2)
        const gradient = context.createLinearGradient(0, 0, width, height)
        gradient.addColorStop(0, glow.accent)
        gradient.addColorStop(0.5, Theme.dark ? "#bf5af2" : "#af52de")
        gradient.addColorStop(1, Theme.dark ? "#0a84ff" : "#007aff")
        context.strokeStyle = gradient
        context.lineWidth = line
        context.beginPath()
        context.roundedRect(inset, inset, w, h, r, r)
        context.stroke()
    }
}
