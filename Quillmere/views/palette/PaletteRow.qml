import QtQuick
import Quillmere

// One command of the palette: its symbol, title and key cap, 38 points high,
// on the accent's highlight while it is the highlighted row. No hover look;
// a click anywhere in the row runs it.
Item {
    id: row

    required property int index
    required property string commandID
    required property string title
    required property string symbol
    required property string shortcut
    property bool isHighlighted: false
    signal clicked()

    objectName: "paletteRow-" + commandID
    implicitHeight: 38
    height: implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: title

    Rectangle {
        anchors.fill: parent
        radius: Units.radiusControl
        color: row.isHighlighted ? Theme.accentFill : "transparent"
    }
    Item {
        id: symbolFrame
        x: 8
        width: 26
        height: 26
        anchors.verticalCenter: parent.verticalCenter
        Icon {
            anchors.centerIn: parent
            name: row.symbol
            size: 15
            color: Theme.secondaryText
        }
    }
    Text {
        objectName: "paletteRowTitle"
        anchors.left: symbolFrame.right
        anchors.leftMargin: Units.l
        anchors.right: key.visible ? key.left : parent.right
        anchors.rightMargin: key.visible ? 12 : 8
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        wrapMode: Text.NoWrap
        font: Typography.callout
        color: Theme.primaryText
    }
    Kbd {
        id: key
        anchors.right: parent.right
        anchors.rightMargin: Units.s
        anchors.verticalCenter: parent.verticalCenter
        visible: row.shortcut !== ""
        keys: row.shortcut
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: row.clicked()
    }
}
