import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// Several conversations of one sender in one line: unread dot, the picture
// on a card, the sender with the count, the first conversation's date and
// subject, a chevron that points down while the bundle is open, and in the
// regular layout what is new and how many more. Hovering shows "Archive
// All". The table opens and closes the bundle on a click. The mail's texts
// are drawn as written, never read as markup.
Item {
    id: row

    property string name
    property string avatarName
    property string avatarEmail
    property string count
    property string subject
    property string date
    property string summary
    property string archiveHelp
    property bool isUnread: false
    property bool isExpanded: false
    property bool isCompact: false
    property bool showsActions: true
    property bool forceHover: false
    readonly property bool isHovered: hover.hovered || forceHover
    readonly property real pictureSize: isCompact ? 26 : 34

    signal archive()

    HoverHandler { id: hover }
    property bool hoveredOnce: false
    onIsHoveredChanged: if (isHovered) hoveredOnce = true
    Component.onCompleted: if (isHovered) hoveredOnce = true

    Item {
        x: 0
        y: row.isCompact ? 0 : 12
        width: 20
        height: row.isCompact ? row.height : 34
        Rectangle {
            anchors.centerIn: parent
            width: 8
            height: 8
            radius: 4
            color: row.isUnread ? Theme.accent : "transparent"
        }
    }

    Item {
        id: picture
        x: 20
        y: row.isCompact ? (row.height - height) / 2 : 12
        width: row.pictureSize
        height: row.pictureSize
        // The card behind: the other conversations of the stack.
        Rectangle {
            x: 2 + 3
            y: 2 - 3
            width: row.pictureSize - 4
            height: row.pictureSize - 4
            radius: 9
            color: Theme.hoverFill
        }
        Avatar {
            name: row.avatarName
            email: row.avatarEmail
            size: row.pictureSize
        }
    }

    Column {
        x: picture.x + picture.width + 12
        y: row.isCompact ? (row.height - height) / 2 : 12
        width: Math.max(0, row.width - x - 20)
        spacing: Units.xxxs

        RowLayout {
            width: parent.width
            spacing: Units.xs
            Text {
                objectName: "name"
                // Its own width, shrinking (and eliding) only when the line is full.
                Layout.preferredWidth: implicitWidth
                Layout.minimumWidth: 0
                Layout.alignment: Qt.AlignBaseline
                text: row.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: row.isUnread ? Typography.headline : Typography.calloutMedium
                color: Theme.primaryText
            }
            Rectangle {
                objectName: "countCapsule"
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: countText.implicitWidth + 10
                implicitHeight: 16
                radius: Units.radiusControl
                color: Theme.hoverFill
                Text {
                    id: countText
                    anchors.centerIn: parent
                    text: row.count
                    textFormat: Text.PlainText
                    font: {
                        const digits = Typography.caption2Semibold
                        digits.features = { "tnum": 1 }
                        return digits
                    }
                    color: Theme.secondaryText
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 8
                implicitHeight: 1
            }
            Text {
                Layout.alignment: Qt.AlignBaseline
                text: row.date
                textFormat: Text.PlainText
                font: Typography.meta
                color: Theme.tertiaryText
            }
            Icon {
                objectName: "chevron"
                Layout.alignment: Qt.AlignVCenter
                name: "chevron.right"
                size: 9.5
                color: Theme.tertiaryText
                rotation: row.isExpanded ? 90 : 0
            }
        }
        Text {
            width: parent.width
            text: row.subject
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: row.isUnread ? Typography.label : Typography.text
            color: row.isUnread ? Theme.primaryText : Theme.secondaryText
        }
        Text {
            objectName: "summary"
            visible: !row.isCompact
            width: parent.width
            text: row.summary
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Typography.small
            color: Theme.tertiaryText
        }
    }

    Loader {
        objectName: "archiveAll"
        // Made on the first hover and kept: it fades in and out from then on.
        active: row.showsActions && row.hoveredOnce
        anchors.right: parent.right
        anchors.rightMargin: 14
        y: row.isCompact ? (row.height - height) / 2 : 9
        sourceComponent: HoverCapsule {
            padding: 0
            // Screens that force the hover look show it at once.
            opacity: row.forceHover ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Motion.quickDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.curve } }
            visible: opacity > 0
            Component.onCompleted: opacity = Qt.binding(() => row.showsActions && row.isHovered ? 1 : 0)

            PlainPointerButtonStyle {
                id: archiveButton
                implicitHeight: 24
                leftPadding: Units.m
                rightPadding: Units.m
                Accessible.name: "Archive All"
                Controls.ToolTip.text: row.archiveHelp
                Controls.ToolTip.visible: hovered
                Controls.ToolTip.delay: 600
                onClicked: row.archive()
                contentItem: Row {
                    spacing: 5
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "archivebox"
                        size: Units.iconS
                        color: Theme.secondaryText
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Archive All"
                        font: Typography.footnoteMedium
                        color: Theme.secondaryText
                    }
                }
            }
        }
    }
}
