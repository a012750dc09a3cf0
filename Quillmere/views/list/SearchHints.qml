import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The row under the search field while there is search text: the chips of
// what the text was understood to mean, then a button per operator still
// to add. Scrolls sideways without indicators when it runs long, and to
// the button the keyboard reaches.
Flickable {
    id: hints

    required property ThreadListModel list

    objectName: "searchHints"
    implicitHeight: 24
    contentWidth: row.width + 24
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: row
        x: 12
        height: hints.height
        spacing: Units.xs

        Repeater {
            model: hints.list.chips
            delegate: SearchChip {
                required property string modelData
                anchors.verticalCenter: parent.verticalCenter
                text: modelData
            }
        }
        Repeater {
            model: hints.list.hints
            delegate: HintButton {
                required property var modelData
                anchors.verticalCenter: parent.verticalCenter
                label: modelData.label
                help: modelData.help
                onClicked: hints.list.insertHint(modelData.hint)
            }
        }
    }
}
