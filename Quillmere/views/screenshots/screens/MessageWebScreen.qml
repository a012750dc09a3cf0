import QtQuick
import Quillmere

// One message body in the reader's column: on the text background, or on a
// white paper card with radius 8 when on paper. Drawn once the page is ready;
// a change of appearance reloads it.
Rectangle {
    id: screen

    property alias allowsRemoteContent: body.allowsRemoteContent
    property alias onPaper: body.onPaper
    readonly property bool settled: body.isReady

    color: Theme.textBackground
    width: 720
    height: Math.max(body.pageHeight, 160) + 64

    FakeNewsletter { id: newsletter }

    Rectangle {
        x: 32
        y: 32
        width: screen.width - 64
        height: body.height
        radius: Units.radiusControl
        color: screen.onPaper ? "white" : "transparent"
    }
    MessageWebView {
        id: body
        x: 32
        y: 32
        width: screen.width - 64
        height: Math.max(pageHeight, 160)
        html: newsletter.html
    }
    Connections {
        target: Theme
        function onDarkChanged() { body.isReady = false }
    }
}
