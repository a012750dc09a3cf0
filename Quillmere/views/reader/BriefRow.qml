import QtQuick
import Quillmere

// One conversation of a Today section: picture, name and subject, date,
// then an optional trailing view (a code pill). The hover fill reaches 8
// beyond the column while the content lines up with it.
Item {
    id: row

    // {id, name, email, title, detail, date, code} of TodayModel.
    required property var item
    default property alias trailing: trailingSlot.data
    property bool isHovered: false
    signal open()

    objectName: "briefRow"
    x: -8
    width: parent ? parent.width + 16 : 0
    height: 48

    Rectangle {
        anchors.fill: parent
        radius: Units.radiusControl
        color: row.isHovered ? Theme.subtleFill : "transparent"
        Behavior on color { ColorAnimation { duration: Motion.quickDuration } }
    }
    HoverHandler {
        onHoveredChanged: row.isHovered = hovered
    }

    PlainPointerButtonStyle {
        id: button
        objectName: "briefRowButton"
        x: 8
        width: row.width - 16 - (trailingSlot.width > 0 ? trailingSlot.width + 12 : 0)
        height: row.height
        clip: true
        Accessible.name: row.item.title + ", " + row.item.detail
        onClicked: row.open()

        contentItem: Item {
            Avatar {
                id: avatar
                anchors.verticalCenter: parent.verticalCenter
                name: row.item.name
                email: row.item.email
                size: 28
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                x: avatar.width + 12
                width: Math.max(0, date.x - 8 - x)
                spacing: 1
                Text {
                    width: parent.width
                    text: row.item.title
                    textFormat: Text.PlainText
                    font: Typography.textSemibold
                    color: Theme.primaryText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    width: parent.width
                    text: row.item.detail
                    textFormat: Text.PlainText
                    font: Typography.small
                    color: Theme.secondaryText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Text {
                id: date
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                text: row.item.date
                textFormat: Text.PlainText
                font: Typography.meta
                color: Theme.tertiaryText
            }
        }
    }
    Item {
        id: trailingSlot
        anchors.right: parent.right
        anchors.rightMargin: Units.s
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
