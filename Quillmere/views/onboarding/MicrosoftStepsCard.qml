import QtQuick
import QtQuick.Layouts
import Quillmere

// The three sentences on how Microsoft's sign-in goes, each after its number.
Card {
    id: card

    required property var steps

    radius: Units.radiusCard
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: Units.l
        Repeater {
            model: card.steps
            RowLayout {
                required property string modelData
                required property int index
                Layout.fillWidth: true
                spacing: Units.s
                NumberedCircle {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 1
                    number: index + 1
                }
                Text {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Typography.lineHeight(font)
                    text: modelData
                    textFormat: Text.PlainText
                    font: Typography.text
                    color: Theme.primaryText
                }
            }
        }
    }
}
