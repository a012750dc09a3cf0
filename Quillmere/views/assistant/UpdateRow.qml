import QtQuick
import QtQuick.Layouts
import Quillmere

// One conversation of the updates group: picture, sender, the note (else
// the subject) and the date, or "Archived" at half opacity. A click opens it.
Item {
    id: row

    property string name
    property string email
    property string text
    property string dateText
    property bool archived: false

    signal open()

    implicitHeight: 34
    opacity: archived ? 0.5 : 1
    Accessible.role: Accessible.Button
    Accessible.name: name + ", " + text
    Accessible.onPressAction: row.open()

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    MouseArea {
        anchors.fill: parent
        onClicked: row.open()
    }

    Rectangle {
        anchors.fill: parent
        color: hover.hovered ? Theme.subtleFill : "transparent"
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Units.l
        anchors.rightMargin: Units.l
        spacing: Units.s
        Avatar {
            name: row.name
            email: row.email
            size: 20
        }
        Text {
            Layout.preferredWidth: 120
            Layout.maximumWidth: 120
            text: row.name
            textFormat: Text.PlainText
            font: Typography.smallMedium
            color: Theme.primaryText
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            Layout.fillWidth: true
            text: row.text
            textFormat: Text.PlainText
            font: Typography.small
            color: Theme.secondaryText
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Item {
            Layout.minimumWidth: 8
        }
        Text {
            text: row.dateText
            textFormat: Text.PlainText
            font: Typography.meta
            color: Theme.tertiaryText
        }
    }
}
