import QtQuick
import QtQuick.Layouts
import Quillmere

// The three sentences on how Microsoft's sign-in goes, each after its number.
Card {
    id: card

    required property var steps

    radius: 10
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 12
        Repeater {
            model: card.steps
            RowLayout {
                required property string modelData
                required property int index
                Layout.fillWidth: true
                spacing: 8
                NumberedCircle {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 1
                    number: index + 1
                }
                Text {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: modelData
                    font: Typography.text
                    color: Theme.primaryText
                }
            }
        }
    }
}
