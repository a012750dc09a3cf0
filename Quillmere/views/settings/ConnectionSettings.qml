import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Quillmere

// The Agents pane: the switch that lets agents read mail, the seven agents
// with their state and one-click set-up, and another agent by hand. What
// each row shows is decided by ConnectionSettingsModel; the rows are read
// afresh whenever the pane is drawn anew.
SettingsForm {
    id: pane

    required property var model
    required property var bindings
    readonly property alias connections: connections

    objectName: "connectionSettings"

    ConnectionSettingsModel {
        id: connections
        app: pane.model
        bindings: pane.bindings
    }
    onVisibleChanged: if (visible) connections.reload()
    Connections {
        target: pane.Window.window
        function onActiveChanged() {
            if (pane.visible && pane.Window.window.active) connections.reload()
        }
    }

    SettingsSection {
        footer: "Agents can search your mail and read conversations. They can't send, delete or change anything."

        SettingsSwitch {
            objectName: "sharingSwitch"
            label: "Allow AI agents to read my mail"
            checked: connections.enabled
            onToggled: on => connections.enabled = on
        }
    }

    SettingsSection {
        header: "Agents"

        Repeater {
            objectName: "agentRows"
            // One row per agent, kept while the rows are read again.
            model: connections.rows.length

            AgentRow {
                id: agentRow
                required property int index
                readonly property var modelData: connections.rows[index]
                objectName: "agentRow-" + modelData.kind
                name: modelData.name
                detail: modelData.status
                detailColor: Theme[modelData.tone]
                kind: modelData.logo
                logoTinted: modelData.logoTinted

                Item {
                    objectName: "agentSpinner"
                    visible: agentRow.modelData.action === "working"
                    width: 20
                    height: 20
                    BusyIndicator {
                        anchors.centerIn: parent
                        running: parent.visible
                        width: 20
                        height: 20
                        padding: 0
                    }
                }
                SecondaryButtonStyle {
                    objectName: "agentAction"
                    visible: agentRow.modelData.action !== "working"
                    anchors.verticalCenter: parent.verticalCenter
                    text: agentRow.modelData.actionTitle
                    size: ButtonSize.Small
                    onClicked: connections.act(agentRow.modelData.kind)
                }
                IconButton {
                    id: menuButton
                    objectName: "agentMenuButton"
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "ellipsis"
                    label: "Set it up by hand"
                    size: 22
                    // Opens under the button, towards the pane's inside.
                    onClicked: agentMenu.popup(menuButton, menuButton.width - agentMenu.width, menuButton.height)

                    PopupMenu {
                        id: agentMenu
                        objectName: "agentMenu"
                        width: 300
                        SettingsMenuItem {
                            objectName: "copyCommandItem"
                            text: "Copy Terminal Command"
                            visible: agentRow.modelData.hasCommandLine
                            height: visible ? implicitHeight : 0
                            onTriggered: connections.copyCommandLine(agentRow.modelData.kind)
                        }
                        SettingsMenuItem {
                            text: "Copy Configuration"
                            onTriggered: connections.copyConfiguration(agentRow.modelData.kind)
                        }
                        PopupMenuSeparator {}
                        SettingsMenuItem {
                            objectName: "showFileItem"
                            text: "Show Settings File in File Manager"
                            enabled: agentRow.modelData.settingsFileExists
                            onTriggered: connections.showSettingsFile(agentRow.modelData.kind)
                        }
                    }
                }
            }
        }
    }

    SettingsSection {
        AgentRow {
            objectName: "anotherAgentRow"
            name: "Another agent"
            detail: "For any app that supports MCP servers over stdio"

            SecondaryButtonStyle {
                objectName: "anotherAgentButton"
                text: "Copy Configuration"
                size: ButtonSize.Small
                onClicked: connections.copyAnotherAgent()
            }
        }
    }
}
