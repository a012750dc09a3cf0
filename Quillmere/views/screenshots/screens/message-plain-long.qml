import QtQuick
import Quillmere
import QuillmereScreens

// A long plain body laid out a block at a time, scrolled to where one
// block ends and the next begins, with a selection running across them.
Rectangle {
    id: screen

    readonly property bool settled: selected
    property bool selected: false

    color: Theme.textBackground
    width: 760
    height: 560

    MessageSample { id: sample }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: view.height + 16
        clip: true

        MessageView {
            id: view
            x: 28
            y: 8
            width: screen.width - 56
            isExpanded: true
            indent: 48
            Component.onCompleted: sample.show(view.message, "plain-long")
        }
    }

    function find(item, name) {
        if (item.objectName === name) return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found) return found
        }
        return null
    }

    Timer {
        interval: 300
        running: true
        onTriggered: {
            const body = screen.find(view, "plainBody")
            flick.contentY = body.mapToItem(flick.contentItem, 0, body.layout.blockTop(1)).y - 260
            body.layout.select(0, body.layout.blockLength(0) - 120, 1, 60)
            screen.selected = true
        }
    }
}
