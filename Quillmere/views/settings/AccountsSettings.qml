import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The Accounts pane: the accounts in a narrow list with the add bar under
// it, and beside it the editor of the selected account or the empty state.
// What is selected and which editor shows is AccountsSettingsModel's.
Item {
    id: pane

    required property var model
    readonly property alias accounts: accounts

    objectName: "accountsSettings"

    AccountsSettingsModel {
        id: accounts
        app: pane.model
        onCloseWindowRequested: {
            const window = pane.Window.window
            if (window) window.close()
        }
    }

    // The tabs are all built at once: the pane appears when its tab shows.
    onVisibleChanged: if (visible) accounts.appeared()
    Component.onCompleted: if (visible) accounts.appeared()
    // Makes ahead, hidden, the form the pane's first appearance shows.
    function prepare() { accounts.prepare() }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            objectName: "accountsListColumn"
            Layout.preferredWidth: 210
            Layout.maximumWidth: 210
            Layout.fillHeight: true
            Layout.leftMargin: Units.xxl
            Layout.topMargin: Units.xxl
            Layout.bottomMargin: Units.xxl
            spacing: 0

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: Theme.textBackground
                border.width: 0.5
                border.color: Theme.separator

                ListView {
                    id: list
                    objectName: "accountsList"
                    anchors.fill: parent
                    anchors.margins: 1
                    clip: true
                    model: accounts.rows
                    boundsBehavior: Flickable.StopAtBounds
                    // Tab reaches the list, and its arrows choose the account
                    // to edit, as the conversation list's do.
                    activeFocusOnTab: true
                    currentIndex: accounts.selectedIndex
                    highlightFollowsCurrentItem: false
                    Keys.onPressed: (event) => {
                        if (event.modifiers === Qt.NoModifier) event.accepted = accounts.selectByKey(event.key)
                    }
                    delegate: AccountRow {
                        required property var model
                        width: list.width
                        account: model
                        selected: model.id === accounts.selection
                        onClicked: {
                            accounts.selection = model.id
                            list.forceActiveFocus(Qt.MouseFocusReason)
                        }
                    }
                }
            }
            // The add bar.
            Rectangle {
                objectName: "accountsAddBar"
                Layout.fillWidth: true
                implicitHeight: 24
                color: Theme.textBackground
                border.width: 0.5
                border.color: Theme.separator

                Hairline {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                }
                PlainPointerButtonStyle {
                    objectName: "addAccountButton"
                    x: 2
                    width: 24
                    height: 22
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.name: "Add an account"
                    Controls.ToolTip.text: "Add an account"
                    Controls.ToolTip.visible: hovered
                    Controls.ToolTip.delay: 600
                    contentItem: Item {
                        Icon {
                            anchors.centerIn: parent
                            name: "plus"
                            size: Units.iconS
                            color: Theme.primaryText
                        }
                    }
                    onClicked: accounts.addFromList()
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // A fresh form for each editor, so that no view state of one
            // account's form survives into another's; one made ahead stays
            // when its editor becomes the pane's.
            Repeater {
                model: accounts.form ? [accounts.form] : []
                delegate: AccountEditor {
                    required property var modelData
                    width: parent.width
                    height: parent.height
                    editor: modelData
                }
            }
            EmptyState {
                objectName: "accountsEmptyState"
                anchors.centerIn: parent
                width: parent.width
                visible: accounts.editor === null
                symbol: "at"
                title: "No accounts yet"
                detail: "Add an account to start reading mail in Quillmere."
                actionTitle: "Add Account\u2026"
                onAction: accounts.addFromEmptyState()
            }
        }
    }
}
