import QtQuick
import QtQuick.Layouts
import Quillmere

// "Label and server settings": a disclosure over the account's label, user
// name and servers, which write the flow at once.
ColumnLayout {
    id: settings

    required property SetupFlow flow
    property bool open: false

    spacing: Units.xl

    GhostButtonStyle {
        id: disclosure
        objectName: "serverSettingsToggle"
        Layout.leftMargin: -6
        size: ButtonSize.Small
        color: Theme.secondaryText
        Accessible.description: settings.open ? "Expanded" : "Collapsed"
        contentItem: Row {
            spacing: Units.xs
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.right"
                size: 9
                color: Theme.secondaryText
                rotation: settings.open ? 90 : 0
                Behavior on rotation {
                    enabled: !Motion.reduced
                    NumberAnimation { duration: Motion.quickDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.curve }
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Label and server settings"
                font: disclosure.font
                color: Theme.secondaryText
            }
        }
        onClicked: settings.open = !settings.open
    }

    ColumnLayout {
        objectName: "serverFields"
        Layout.fillWidth: true
        visible: settings.open
        spacing: Units.xl

        FormField {
            Layout.fillWidth: true
            label: "Label"
            help: "The name shown in the sidebar."
            FieldStyle {
                width: parent.width
                fieldHeight: Units.controlHeightLarge
                text: settings.flow.label
                Accessible.name: "Label"
                onTextEdited: settings.flow.label = text
            }
        }
        FormField {
            Layout.fillWidth: true
            label: "Username"
            FieldStyle {
                width: parent.width
                fieldHeight: Units.controlHeightLarge
                text: settings.flow.username
                Accessible.name: "Username"
                onTextEdited: settings.flow.username = text
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Units.l
            FormField {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                label: "Incoming server (IMAP)"
                FieldStyle {
                    objectName: "imapHostField"
                    width: parent.width
                    fieldHeight: Units.controlHeightLarge
                    text: settings.flow.imapHost
                    Accessible.name: "IMAP server"
                    onTextEdited: settings.flow.imapHost = text
                }
            }
            FormField {
                Layout.preferredWidth: 80
                Layout.alignment: Qt.AlignTop
                label: "Port"
                FieldStyle {
                    width: parent.width
                    fieldHeight: Units.controlHeightLarge
                    text: settings.flow.imapPort
                    Accessible.name: "Port"
                    onTextEdited: settings.flow.imapPort = text
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Units.l
            FormField {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                label: "Outgoing server (SMTP)"
                FieldStyle {
                    objectName: "smtpHostField"
                    width: parent.width
                    fieldHeight: Units.controlHeightLarge
                    text: settings.flow.smtpHost
                    Accessible.name: "SMTP server"
                    onTextEdited: settings.flow.smtpHost = text
                }
            }
            FormField {
                Layout.preferredWidth: 80
                Layout.alignment: Qt.AlignTop
                label: "Port"
                FieldStyle {
                    objectName: "smtpPortField"
                    width: parent.width
                    fieldHeight: Units.controlHeightLarge
                    text: settings.flow.smtpPort
                    Accessible.name: "Port"
                    onTextEdited: settings.flow.smtpPort = text
                }
            }
        }
    }
}
