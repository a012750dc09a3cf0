import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// One conversation line of the table: unread dot, picture with the account
// badge, name line (recipients' "To", name, count, flag glyphs, date),
// subject, and in the regular layout the snippet or the sign-in code pill.
// Hovering shows archive, star and read buttons; Tab reaches them on the
// selected row alone (the row the keys act on), where they show while they
// have the keyboard. Every text comes from the table model and is drawn as
// written, never read as markup (a subject may hold tags); the row only
// lays out and reports what was pressed.
Item {
    id: row

    property string name
    property bool showsTo: false
    property string avatarName
    property string avatarEmail
    property string count
    property string subject
    property string snippet
    property string date
    property bool isUnread: false
    property bool isCompact: false
    property string code
    // [{symbol, points, medium, starTint}]
    property var glyphs: []
    // [{symbol, starTint, label, action}]
    property var hoverButtons: []
    property bool hasBadge: false
    property color badgeColor: "transparent"
    property string badgeHelp
    property string badgeAccessible
    // Without actions no hover buttons are shown.
    property bool showsActions: true
    property bool isSelected: false
    // Screens show the hover look without a pointer.
    property bool forceHover: false
    readonly property bool isHovered: hover.hovered || forceHover
    readonly property real avatarSize: isCompact ? 26 : 34
    readonly property alias codePill: pillLoader.item

    signal action(string action)
    signal copyCode()

    HoverHandler { id: hover }
    property bool hoveredOnce: false
    onIsHoveredChanged: if (isHovered) hoveredOnce = true
    Component.onCompleted: if (isHovered) hoveredOnce = true

    Item {
        objectName: "unreadDot"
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
        width: row.avatarSize
        height: row.avatarSize
        Avatar {
            name: row.avatarName
            email: row.avatarEmail
            size: row.avatarSize
        }
        AccountBadgeDot {
            visible: row.hasBadge
            avatarSize: row.avatarSize
            color: row.badgeColor
            help: row.badgeHelp
            accessibleName: row.badgeAccessible
        }
    }

    Column {
        id: texts
        x: picture.x + picture.width + 12
        y: row.isCompact ? (row.height - height) / 2 : 12
        width: Math.max(0, row.width - x - 20)
        spacing: Units.xxxs

        RowLayout {
            width: parent.width
            spacing: Units.xs
            Text {
                visible: row.showsTo && !row.isCompact
                Layout.alignment: row.isCompact ? Qt.AlignVCenter : Qt.AlignBaseline
                text: "To"
                font: Typography.callout
                color: Theme.tertiaryText
            }
            Text {
                objectName: "name"
                // Its own width, shrinking (and eliding) only when the line is full.
                Layout.preferredWidth: implicitWidth
                Layout.minimumWidth: 0
                Layout.alignment: row.isCompact ? Qt.AlignVCenter : Qt.AlignBaseline
                text: row.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: row.isUnread ? Typography.headline : Typography.calloutMedium
                color: Theme.primaryText
            }
            Text {
                objectName: "count"
                visible: row.count !== "" && !row.isCompact
                Layout.alignment: Qt.AlignBaseline
                text: row.count
                textFormat: Text.PlainText
                font: Typography.meta
                color: Theme.tertiaryText
            }
            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 8
                implicitHeight: 1
            }
            // Three places, for the most a row shows (pin, attachment, star),
            // the row's glyphs in the first of them and the rest hidden: a
            // cell reused for another row keeps its icons, where a repeater
            // over the row's list would make them all again.
            Repeater {
                model: 3
                Icon {
                    required property int index
                    readonly property var glyph: index < row.glyphs.length ? row.glyphs[index] : null
                    visible: glyph !== null
                    Layout.alignment: Qt.AlignVCenter
                    name: glyph ? glyph.symbol : ""
                    size: glyph ? glyph.points : 0
                    color: glyph && glyph.starTint ? Theme.star : Theme.tertiaryText
                }
            }
            Text {
                objectName: "date"
                Layout.alignment: row.isCompact ? Qt.AlignVCenter : Qt.AlignBaseline
                text: row.date
                textFormat: Text.PlainText
                font: Typography.meta
                color: row.isUnread && !row.isCompact ? Theme.secondaryText : Theme.tertiaryText
            }
        }
        Text {
            objectName: "subject"
            width: parent.width
            text: row.subject
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: row.isUnread ? Typography.label : Typography.text
            color: row.isUnread ? Theme.primaryText : Theme.secondaryText
        }
        Text {
            objectName: "snippet"
            visible: !row.isCompact && row.code === ""
            width: parent.width
            // Cut to the row before it is laid out (ElidedLine).
            text: ElidedLine.right(row.snippet, font, width)
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Typography.small
            color: Theme.tertiaryText
        }
        Item {
            visible: pillLoader.active
            width: pillLoader.width
            height: pillLoader.height + 2
            Loader {
                id: pillLoader
                y: 2
                active: !row.isCompact && row.code !== ""
                sourceComponent: CodePill {
                    code: row.code
                    onCopy: row.copyCode()
                }
            }
        }
    }

    Loader {
        objectName: "hoverBar"
        // Made on the first hover and kept: it fades in and out from then on.
        active: row.showsActions && (row.hoveredOnce || row.isSelected)
        anchors.right: parent.right
        anchors.rightMargin: 14
        y: row.isCompact ? (row.height - height) / 2 : 9
        sourceComponent: RowHoverBar {
            id: bar
            buttons: row.hoverButtons
            takesTab: row.isSelected
            // Screens that force the hover look show it at once.
            opacity: row.forceHover ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Motion.quickDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.curve } }
            // Fades in from nothing once made; on the selected row it stays
            // in the Tab chain while it does not show.
            visible: opacity > 0 || takesTab
            Component.onCompleted: opacity = Qt.binding(() => row.showsActions && (row.isHovered || bar.hasKeyboard) ? 1 : 0)
            onTriggered: (action) => row.action(action)
        }
    }
}
