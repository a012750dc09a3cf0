import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The first column of the main window: the account picker, then, scrolling,
// the assistant, the mailboxes with the More group, subscriptions, the
// folders, the accounts and the outbox cards, and below them the demo
// banner and the footer. Every decision is the sidebar model's.
Rectangle {
    id: view

    required property AppModel model
    // The sidebar asks for the settings window.
    signal settingsRequested()

    objectName: "sidebarView"
    color: Theme.windowBackground
    implicitWidth: 236

    SidebarModel {
        id: sidebarModel
        app: view.model
        onSettingsRequested: view.settingsRequested()
    }
    OutboxCardsModel {
        id: outboxModel
        app: view.model
    }
    FoldersSectionModel {
        id: foldersModel
        app: view.model
    }
    // One menu for every folder row, given the row's folder when it opens;
    // made when a row first asks for it.
    Loader {
        id: folderMenu
        active: false
        sourceComponent: FolderMenu { folders: foldersModel }
    }
    function popupFolderMenu(folder) {
        folderMenu.active = true
        folderMenu.item.folder = folder
        folderMenu.item.popup()
    }
    // Made when a deletion is first asked for, and kept: a dialog's parts
    // are made with it, shown or not, and most sidebars never delete.
    Loader {
        id: folderDeleteDialog
        active: false
        sourceComponent: FolderDeleteDialog {
            sectionModel: foldersModel
        }
        Connections {
            target: foldersModel
            function onDeletingChanged() {
                if (foldersModel.isConfirmingDelete) folderDeleteDialog.active = true
            }
        }
    }

    // A mailbox row of the sidebar model's mailbox rows.
    component MailboxRow: SidebarRow {
        id: mailboxRow
        // A mailbox row of the sidebar model.
        required property var row
        required property SidebarModel commands
        objectName: "mailbox-" + row.mailbox
        isSelected: row.isSelected
        countText: row.countText
        label: row.title
        iconView: Component {
            Icon {
                name: mailboxRow.row.symbol
                size: Units.iconM
                color: mailboxRow.row.starTinted ? Theme.star : Theme.accent
            }
        }
        onClicked: mailboxRow.commands.selectMailbox(row.mailbox)
        contextMenu: Component {
            PopupMenu {
                PopupMenuItem {
                    text: "Mark All as Read"
                    visible: mailboxRow.row.mailbox === "inbox"
                    height: visible ? implicitHeight : 0
                    onTriggered: mailboxRow.commands.markInboxRead()
                }
                PopupMenuItem {
                    text: "Check for New Mail"
                    onTriggered: mailboxRow.commands.checkForNewMail()
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: Units.m
        anchors.rightMargin: Units.m
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 32
            Layout.leftMargin: Units.m
            spacing: Units.s
            AccountPicker {
                sidebar: sidebarModel
                Layout.maximumWidth: parent.width - 8 - newMessage.width - parent.spacing * 2
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
            IconButton {
                id: newMessage
                objectName: "newMessage"
                symbol: "square.and.pencil"
                label: "Write a new message (Ctrl+N)"
                size: 28
                focusPolicy: Qt.TabFocus
                onClicked: sidebarModel.newMessage()
            }
        }

        // One list whose rows are the folders, so only the rows on screen
        // are made (an account may hold thousands); everything above the
        // folders is its header, everything below its footer.
        ListView {
            id: scroller
            objectName: "sidebarList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: Units.xxxs
            boundsBehavior: Flickable.StopAtBounds
            model: sidebarModel.hasAccounts ? foldersModel.rows : []
            // The list keeps its first folder in place when the header
            // above it grows (More opening): the view keeps its distance
            // from the top instead, so the rows above don't slide away.
            property real fromTop: 0
            property bool keepingPlace: false
            onContentYChanged: if (!keepingPlace) fromTop = contentY - originY
            onOriginYChanged: {
                keepingPlace = true
                contentY = originY + Math.max(0, Math.min(fromTop, contentHeight - height))
                keepingPlace = false
            }
            delegate: FolderListRow {
                section: foldersModel
                onMenuRequested: (folder) => view.popupFolderMenu(folder)
            }

            // What goes on below the foot of the list fades out there (a
            // scheduled card is not sliced flat): fixed over the list, not
            // scrolling with it.
            Rectangle {
                parent: scroller
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: Units.xxxl
                visible: scroller.contentHeight > scroller.height && !scroller.atYEnd
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(Theme.windowBackground.r, Theme.windowBackground.g, Theme.windowBackground.b, 0) }
                    GradientStop { position: 1; color: Theme.windowBackground }
                }
            }

            header: ColumnLayout {
                width: ListView.view ? ListView.view.width : 0
                height: implicitHeight + 2
                spacing: Units.xxxs

                SidebarRow {
                    objectName: "assistantRow"
                    Layout.topMargin: Units.xl
                    isSelected: sidebarModel.assistantSelected
                    label: "Assistant"
                    tooltip: "Ask about your mail (Ctrl+J)"
                    iconView: Component {
                        Icon { name: "sparkles"; size: 13.5; color: Theme.accent }
                    }
                    onClicked: sidebarModel.openAssistant()
                }

                SectionLabel {
                    text: "Mailboxes"
                    Layout.leftMargin: Units.m
                    Layout.topMargin: Units.xl
                    Layout.bottomMargin: Units.xs
                }
                Repeater {
                    model: sidebarModel.mainMailboxes.length
                    delegate: MailboxRow {
                        required property int index
                        row: sidebarModel.mainMailboxes[index]
                        commands: sidebarModel
                    }
                }
                SidebarRow {
                    objectName: "subscriptionsRow"
                    isSelected: sidebarModel.subscriptionsSelected
                    label: "Subscriptions"
                    iconView: Component {
                        Icon { name: sidebarModel.subscriptionsSelected ? "newspaper.fill" : "newspaper"; size: 13.5; color: Theme.accent }
                    }
                    onClicked: sidebarModel.openSubscriptions()
                }
                SidebarRow {
                    objectName: "moreRow"
                    label: "More"
                    labelColor: Theme.secondaryText
                    Accessible.name: "More mailboxes"
                    accessibleValue: sidebarModel.moreOpen ? "Expanded" : "Collapsed"
                    iconView: Component {
                        Icon {
                            name: "chevron.right"
                            size: Units.iconXxs
                            color: Theme.tertiaryText
                            rotation: sidebarModel.moreOpen ? 90 : 0
                            Behavior on rotation { NumberAnimation { duration: Motion.quickDuration; easing.type: Easing.OutCubic } }
                        }
                    }
                    onClicked: sidebarModel.toggleMoreExpanded()
                }
                Repeater {
                    // By position, so that new counts do not make the rows
                    // again; made once, so they can leave as they came.
                    model: sidebarModel.moreMailboxes.length
                    delegate: MailboxRow {
                        id: moreRow
                        required property int index
                        row: sidebarModel.moreMailboxes[index]
                        commands: sidebarModel
                        // Fades and slides in when More opens, and out when it closes.
                        visible: opacity > 0
                        opacity: sidebarModel.moreOpen ? 1 : 0
                        implicitHeight: sidebarModel.moreOpen ? 30 : 0
                        transform: Translate {
                            y: sidebarModel.moreOpen ? 0 : -4
                            Behavior on y { NumberAnimation { duration: Motion.quickMove; easing.type: Easing.OutCubic } }
                        }
                        Behavior on opacity { NumberAnimation { duration: Motion.quickMove } }
                        Behavior on implicitHeight { NumberAnimation { duration: Motion.quickMove; easing.type: Easing.OutCubic } }
                    }
                }

                DisclosureHeading {
                    objectName: "foldersHeading"
                    visible: sidebarModel.hasAccounts
                    title: foldersModel.title
                    expanded: foldersModel.expanded
                    plusLabel: foldersModel.plusLabel
                    onToggled: foldersModel.toggleExpanded()
                    onPlusClicked: foldersModel.newFolder()
                }
            }

            footer: ColumnLayout {
                width: ListView.view ? ListView.view.width : 0
                spacing: Units.xxxs

                Item { Layout.preferredHeight: 0 }

                DisclosureHeading {
                    objectName: "accountsHeading"
                    title: "Accounts"
                    expanded: sidebarModel.accountsExpanded
                    plusLabel: "Add account"
                    onToggled: sidebarModel.toggleAccountsExpanded()
                    onPlusClicked: sidebarModel.addAccount()
                }
                // Rows that come and go sit in a Column, not in the layout: the
                // list view moves this footer as its rows change, and a layout
                // placed before it polishes still holds the rows that left.
                Column {
                    Layout.fillWidth: true
                    visible: accountRepeater.count > 0
                    spacing: Units.xxxs
                    Repeater {
                        id: accountRepeater
                        model: sidebarModel.accountsExpanded ? sidebarModel.accountRows : []
                        delegate: SidebarRow {
                            id: accountRow
                            required property var model
                            objectName: "account-" + model.id
                            width: parent ? parent.width : 0
                            isSelected: model.isSelected
                            countText: model.countText
                            warning: model.warning
                            label: model.name
                            tooltip: model.tooltip
                            accessibleValue: model.accessibleValue
                            iconView: Component {
                                Item {
                                    implicitWidth: 15
                                    implicitHeight: 15
                                    ProviderLogo { provider: accountRow.model.provider; size: 15 }
                                    Rectangle {
                                        visible: accountRow.model.showsDot
                                        x: parent.width - width + 3
                                        y: parent.height - height + 3
                                        width: 7
                                        height: 7
                                        radius: 3.5
                                        color: Theme.accountColor(accountRow.model.colorIndex, Theme.dark)
                                        border.width: 1.5
                                        border.color: Theme.windowBackground
                                    }
                                }
                            }
                            onClicked: sidebarModel.toggleAccount(model.id)
                            contextMenu: Component {
                                PopupMenu {
                                    PopupMenuItem {
                                        text: "Account Settings\u2026"
                                        onTriggered: sidebarModel.settingsRequested()
                                    }
                                }
                            }
                        }
                    }
                }

                // Each outbox card is made while it has rows: most sidebars
                // show neither.
                Loader {
                    Layout.fillWidth: true
                    Layout.topMargin: Units.xxl
                    active: outboxModel.scheduled.count > 0
                    visible: active
                    sourceComponent: ScheduledSection { cards: outboxModel }
                }
                Loader {
                    Layout.fillWidth: true
                    Layout.topMargin: Units.xxl
                    active: outboxModel.failed.count > 0
                    visible: active
                    sourceComponent: FailedSends { cards: outboxModel }
                }

                Item { Layout.preferredHeight: 16 - 2 }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: Units.l
            Layout.bottomMargin: Units.l
            spacing: Units.l
            // Made only in demo mode: the sample mail is all it tells of.
            Loader {
                Layout.fillWidth: true
                visible: sidebarModel.isDemo
                active: sidebarModel.isDemo
                sourceComponent: DemoBanner {
                    onConnectClicked: sidebarModel.addAccount()
                }
            }
            SidebarFooter { sidebar: sidebarModel }
        }
    }
}
