import QtQuick
import QtQuick.Layouts
import Quillmere

// One line of the composer's header: the caption in a 56-point column, the
// field beside it, and under both an error line while `error` is set,
// indented to start under the field's text (16 + 56 + 12 points).
FocusScope {
    id: row

    property string caption
    property string error
    default property alias field: fieldArea.data

    implicitHeight: line.height + (errorLine.visible ? errorLine.height : 0)

    RowLayout {
        id: line
        objectName: "fieldRowLine"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Units.xl
        anchors.rightMargin: Units.xl
        height: Math.max(42, fieldArea.implicitHeight)
        spacing: Units.l

        Text {
            objectName: "fieldRowCaption"
            Layout.preferredWidth: 56
            Layout.alignment: Qt.AlignVCenter
            text: row.caption
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Typography.text
            color: Theme.tertiaryText
        }
        FocusScope {
            id: fieldArea
            objectName: "fieldRowField"
            Layout.fillWidth: true
            Layout.fillHeight: true
            focus: true
            implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
        }
    }

    Row {
        id: errorLine
        objectName: "fieldRowError"
        visible: row.error.length > 0
        anchors.top: line.bottom
        x: 84
        width: row.width - 84
        height: visible ? implicitHeight + 10 : 0
        spacing: 5
        Icon {
            anchors.verticalCenter: errorText.verticalCenter
            name: "exclamationmark.circle.fill"
            size: Units.iconS
            color: Theme.danger
        }
        Text {
            id: errorText
            width: parent.width - 17
            text: row.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font)
            font: Typography.small
            color: Theme.danger
        }
    }
}
