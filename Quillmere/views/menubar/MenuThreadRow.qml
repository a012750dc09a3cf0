import QtQuick
import QtQuick.Layouts
import Quillmere

// One unread conversation of the panel: dot, sender picture (with the
// account's dot when there are several), sender, date, subject and
// snippet. Hovering swaps the date for Archive and Mark as Read.
PlainPointerButtonStyle {
    id: row

    // {id, name, senderName, email, subject, snippet, date, accountColor} of the panel's rows.
    required property var thread

    signal archive()
    signal markRead()

    implicitHeight: content.implicitHeight + 16
    Accessible.name: thread.name + ", " + thread.subject
    Accessible.description: thread.snippet

    Accessible.onPressAction: clicked()

    contentItem: Item {
        Rectangle {
            anchors.fill: parent
            radius: Units.radiusControl
            color: row.hovered ? Theme.subtleFill : "transparent"
            Behavior on color { ColorAnimation { duration: Motion.quickDuration } }
        }

        RowLayout {
            id: content
            anchors.fill: parent
            anchors.leftMargin: Units.xs
            anchors.rightMargin: Units.m
            anchors.topMargin: Units.s
            anchors.bottomMargin: Units.s
            spacing: Units.m

            Rectangle {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 13
                width: 6
                height: 6
                radius: Units.radiusTiny
                color: Theme.accent
            }
            Item {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 30
                implicitHeight: 30
                Avatar {
                    name: row.thread.senderName
                    email: row.thread.email
                    size: 30
                }
                Rectangle {
                    visible: row.thread.accountColor >= 0
                    x: 30 - 9 + 2
                    y: 30 - 9 + 2
                    width: 9
                    height: 9
                    radius: 4.5
                    color: row.thread.accountColor >= 0 ? Theme.accountColor(row.thread.accountColor, Theme.dark) : "transparent"
                    border.width: 1.5
                    border.color: Theme.textBackground
                }
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                spacing: 1
                RowLayout {
                    spacing: Units.xs
                    Layout.fillWidth: true
                    Text {
                        text: row.thread.name
                        textFormat: Text.PlainText
                        font: Typography.textSemibold
                        color: Theme.primaryText
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Text {
                        visible: !row.hovered
                        text: row.thread.date
                        textFormat: Text.PlainText
                        font: Typography.meta
                        color: Theme.tertiaryText
                    }
                }
                Text {
                    text: row.thread.subject
                    textFormat: Text.PlainText
                    font: Typography.small
                    color: Theme.primaryText
                    opacity: 0.85
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Text {
                    visible: row.thread.snippet !== ""
                    text: row.thread.snippet
                    textFormat: Text.PlainText
                    font: Typography.footnote
                    color: Theme.tertiaryText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                }
            }
        }

        // The hover actions, on a capsule at the top-trailing corner.
        Rectangle {
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: Units.xs
            anchors.rightMargin: Units.s
            width: actions.implicitWidth + 4
            height: actions.implicitHeight + 4
            radius: height / 2
            color: Theme.windowBackground
            border.width: Units.hairline
            border.color: Theme.separator
            opacity: row.hovered ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: Motion.quickDuration } }

            Row {
                id: actions
                anchors.centerIn: parent
                MenuRowAction {
                    symbol: "archivebox"
                    label: "Archive"
                    onClicked: row.archive()
                }
                MenuRowAction {
                    symbol: "envelope.open"
                    label: "Mark as Read"
                    onClicked: row.markRead()
                }
            }
        }
    }
}
