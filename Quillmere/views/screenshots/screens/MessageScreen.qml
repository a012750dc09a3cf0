import QtQuick
import Quillmere
import QuillmereScreens

// Messages of a conversation in the reader's column, as the reader lays
// them out: a hairline between them, the body indented 48 under the
// header. `messages` lists {name, expanded} of MessageSample's samples.
Rectangle {
    id: screen

    property var messages: []
    property bool remoteImages: true
    property alias sample: sample
    // Every expanded body has laid out, and a page reloaded for a new
    // appearance has had its time.
    readonly property bool settled: column.settledCount === messages.length && themeSettled.done

    color: Theme.textBackground
    width: 760
    height: column.implicitHeight + 16

    MessageSample {
        id: sample
        imagesBase: screenshotImages
        loadRemoteImages: screen.remoteImages
    }

    Column {
        id: column
        property int settledCount: 0
        x: 28
        y: 8
        width: screen.width - 56

        Repeater {
            model: screen.messages
            Column {
                id: row
                required property var modelData
                required property int index
                width: column.width
                Hairline { visible: row.index > 0; width: parent.width }
                MessageView {
                    id: view
                    width: parent.width
                    isExpanded: row.modelData.expanded
                    indent: 48
                    onSettledChanged: column.settledCount += settled ? 1 : -1
                    Component.onCompleted: {
                        screen.sample.show(view.message, row.modelData.name)
                        if (settled) column.settledCount += 1
                    }
                }
            }
        }
    }

    QtObject {
        id: themeSettled
        property bool done: true
    }
    Timer {
        id: themeTimer
        interval: 2500
        onTriggered: themeSettled.done = true
    }
    Connections {
        target: Theme
        function onDarkChanged() {
            themeSettled.done = false
            themeTimer.restart()
        }
    }
}
