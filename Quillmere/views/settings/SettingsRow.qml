import QtQuick
import QtQuick.Layouts
import Quillmere

// A labelled row of a section: the label on the left, the content on the
// right, a hairline above every row but the first, and an optional line of
// its own under both (an error, say). Rows go in a SettingsSection.
Item {
    id: row

    property string label
    // A line under the row in the danger colour; none while empty.
    property string note
    default property alias content: holder.data

    Layout.fillWidth: true
    implicitWidth: labelText.implicitWidth + holder.implicitWidth + 40
    implicitHeight: Math.max(38, holder.implicitHeight + 14) + (noteText.visible ? noteText.implicitHeight + 6 : 0)

    // Every row but the first of its section starts below the top.
    Hairline {
        visible: row.y > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Units.l
        anchors.rightMargin: Units.l
    }
    Text {
        id: labelText
        x: 12
        y: (Math.max(38, holder.implicitHeight + 14) - height) / 2
        width: parent.width - holder.width - 36
        text: row.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: Typography.text
        color: Theme.primaryText
    }
    Item {
        id: holder
        anchors.right: parent.right
        anchors.rightMargin: Units.l
        y: (Math.max(38, implicitHeight + 14) - height) / 2
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
        width: implicitWidth
        height: implicitHeight
    }
    Text {
        id: noteText
        objectName: "rowNote"
        visible: row.note.length > 0
        x: 12
        y: Math.max(38, holder.implicitHeight + 14) - 4
        width: parent.width - 24
        text: row.note
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: Typography.lineHeight(font)
        font: Typography.footnote
        color: Theme.danger
    }
}
