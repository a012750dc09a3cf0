import QtQuick
import Quillmere

// The first-run wizard's glow: the accent wash at the middle of the top edge
// fading to clear at 520 points, painted (the software renderer draws no
// shader effects). Takes no clicks; not read out.
Canvas {
    id: glow

    readonly property color wash: Theme.accentSoftFill

    Accessible.ignored: true
    onWashChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPaint: {
        const context = getContext("2d");
        context.reset();
        const gradient = context.createRadialGradient(width / 2, 0, 0, width / 2, 0, 520);
        gradient.addColorStop(0, wash);
        gradient.addColorStop(1, Qt.rgba(wash.r, wash.g, wash.b, 0));
        context.fillStyle = gradient;
        context.fillRect(0, 0, width, height);
    }
}
