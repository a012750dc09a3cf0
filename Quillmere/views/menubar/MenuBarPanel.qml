import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The tray panel, 360 points wide: the inbox's unread summary with two quick
// actions, fresh sign-in codes, People / Updates / All over the newest unread
// conversations, and a footer with the status, "Open Quillmere" and a
// settings-and-quit menu. `content` (MenuBarContent) decides what it shows.
Rectangle {
    id: panel

    required property var content

    implicitWidth: 360
    width: 360
    implicitHeight: column.implicitHeight
    color: Theme.windowBackground

    Rectangle {
        anchors.fill: parent
        color: Theme.textBackground
        opacity: 0.82
    }

    Shortcut {
        sequence: "Ctrl+O"
        onActivated: panel.content.openMainWindow()
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        // Header.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Units.xl
            Layout.rightMargin: Units.m
            Layout.topMargin: Units.l
            Layout.bottomMargin: Units.m
            spacing: Units.m
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true
                Text {
                    text: "Inbox"
                    font: Typography.title3
                    color: Theme.primaryText
                }
                Text {
                    objectName: "menuBarSubtitle"
                    text: panel.content.subtitle
                    textFormat: Text.PlainText
                    font: Typography.caption
                    color: Theme.tertiaryText
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            HeaderButton {
                symbol: "arrow.clockwise"
                label: "Check for new mail"
                spinning: panel.content.status.isBusy === true
                onClicked: panel.content.checkForNewMail()
            }
            HeaderButton {
                symbol: "square.and.pencil"
                label: "New message"
                onClicked: panel.content.newMessage()
            }
        }

        // Fresh sign-in codes.
        ColumnLayout {
            visible: panel.content.codes.count > 0
            Layout.fillWidth: true
            Layout.leftMargin: Units.m
            Layout.rightMargin: Units.m
            Layout.bottomMargin: Units.s
            spacing: Units.xs
            Repeater {
                model: panel.content.codes
                MenuCodeCard {
                    required property var model
                    pair: model
                    Layout.fillWidth: true
                    onCopy: panel.content.copyCode(model.id)
                }
            }
        }

        // Tabs.
        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: Units.m
            Layout.rightMargin: Units.m
            Layout.bottomMargin: Units.xs
            implicitHeight: 30
            radius: 9
            color: Theme.hoverFill
            RowLayout {
                anchors.fill: parent
                anchors.margins: Units.xxxs
                spacing: Units.xxxs
                Repeater {
                    model: panel.content.tabs
                    MenuTabButton {
                        required property var modelData
                        tab: modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        onClicked: panel.content.tab = modelData.name
                    }
                }
            }
        }

        // The conversations of the tab, or its empty state.
        ColumnLayout {
            visible: panel.content.rows.count > 0
            Layout.fillWidth: true
            Layout.leftMargin: Units.xs
            Layout.rightMargin: Units.xs
            Layout.bottomMargin: Units.xs
            spacing: 1
            Repeater {
                model: panel.content.rows
                MenuThreadRow {
                    required property var model
                    thread: model
                    Layout.fillWidth: true
                    onClicked: panel.content.openConversation(model.id)
                    onArchive: panel.content.archive(model.id)
                    onMarkRead: panel.content.markRead(model.id)
                }
            }
            PlainPointerButtonStyle {
                visible: panel.content.moreCount >= 1
                Layout.fillWidth: true
                implicitHeight: 30
                contentItem: Text {
                    leftPadding: Units.xl
                    rightPadding: Units.xl
                    text: panel.content.moreText
                    font: Typography.footnoteMedium
                    color: Theme.accentText
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: panel.content.showMore()
            }
        }
        Column {
            visible: panel.content.rows.count === 0
            Layout.fillWidth: true
            Layout.topMargin: 28
            Layout.bottomMargin: 28
            spacing: Units.s
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: panel.content.emptySymbol
                size: 22
                color: Theme.tertiaryText
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: panel.content.emptyText
                textFormat: Text.PlainText
                font: Typography.label
                color: Theme.secondaryText
            }
        }

        Hairline {
            Layout.fillWidth: true
            opacity: 0.6
        }

        // Footer.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Units.xl
            Layout.rightMargin: Units.s
            Layout.topMargin: Units.s
            Layout.bottomMargin: Units.s
            spacing: Units.s
            Rectangle {
                width: 6
                height: 6
                radius: Units.radiusTiny
                color: Theme.toneColors[panel.content.status.tone] ?? Theme.tertiaryText
            }
            ElidedText {
                objectName: "panelStatus"
                Layout.leftMargin: -2
                Layout.fillWidth: true
                text: panel.content.status.text ?? ""
                font: Typography.caption
                color: Theme.tertiaryText
            }
            PlainPointerButtonStyle {
                implicitHeight: Units.controlHeightSmall
                Accessible.name: "Open Quillmere"
                contentItem: Item {
                    implicitWidth: openLabel.implicitWidth + 20
                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: Theme.strongFill
                    }
                    Row {
                        id: openLabel
                        anchors.centerIn: parent
                        spacing: Units.xs
                        Text {
                            text: "Open Quillmere"
                            font: Typography.footnoteMedium
                            color: Theme.primaryText
                        }
                        Text {
                            text: "Ctrl+O"
                            font: Typography.caption2Medium
                            color: Theme.tertiaryText
                        }
                    }
                }
                onClicked: panel.content.openMainWindow()
            }
            PlainPointerButtonStyle {
                id: settingsButton
                objectName: "panelSettingsButton"
                implicitWidth: 26
                implicitHeight: Units.controlHeightSmall
                Accessible.name: "Settings and Quit"
                ToolTip.visible: hovered && !settingsMenu.visible
                ToolTip.text: "Settings and Quit"
                ToolTip.delay: 600
                contentItem: Item {
                    Icon {
                        anchors.centerIn: parent
                        name: "gearshape"
                        size: Units.iconM
                        color: Theme.secondaryText
                    }
                }
                onClicked: settingsMenu.popup(settingsButton, 0, settingsButton.height)

                PopupMenu {
                    id: settingsMenu
                    objectName: "panelSettingsMenu"
                    PopupMenuItem { text: "Settings\u2026"; onTriggered: panel.content.openSettings() }
                    PopupMenuItem { text: "Check for New Mail"; onTriggered: panel.content.checkForNewMail() }
                    PopupMenuSeparator {}
                    PopupMenuItem { text: "Quit Quillmere"; onTriggered: panel.content.quit() }
                }
            }
        }
    }
}
