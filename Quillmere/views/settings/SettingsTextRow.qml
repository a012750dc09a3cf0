import QtQuick
import QtQuick.Layouts
import Quillmere

// A row of a section that lays out its own content across the whole width
// (not a label and a control): padded, with the hairline above every row
// but the first.
Item {
    id: row

    default property alias content: holder.data
    property real verticalPadding: Units.s

    Layout.fillWidth: true
    implicitHeight: Math.max(38, holder.implicitHeight + 2 * verticalPadding)

    Hairline {
        visible: row.y > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Units.l
        anchors.rightMargin: Units.l
    }
    Item {
        id: holder
        x: 12
        y: (row.height - height) / 2
        width: row.width - 24
        implicitHeight: childrenRect.height
        height: implicitHeight
    }
}
