import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The form of one account: header, the identity fields that save as the
// user types, the sign-in, the servers with their checks, and removal.
// Every decision (texts, enabled states, parsing) is AccountEditorModel's.
SettingsForm {
    id: form

    required property AccountEditorModel editor

    objectName: "accountEditorForm"

    // The line under an identity field whose text a save was refused and
    // is still not stored.
    readonly property string notSaved: "Not saved"

    // A form made ahead in a hidden pane appears with the pane.
    Component.onCompleted: if (visible) editor.appeared()

    // Header.
    SettingsSection {
        SettingsTextRow {
            verticalPadding: Units.m
            RowLayout {
                width: parent.width
                spacing: Units.l
                ProviderLogo {
                    provider: form.editor.provider
                    size: 28
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Units.xxxs
                    Text {
                        objectName: "accountEditorAddress"
                        Layout.fillWidth: true
                        text: form.editor.address
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Typography.subheadlineSemibold
                        color: Theme.primaryText
                    }
                    Text {
                        objectName: "accountEditorStatus"
                        Layout.fillWidth: true
                        text: form.editor.statusText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        lineHeightMode: Text.FixedHeight
                        lineHeight: Typography.lineHeight(font)
                        font: Typography.footnote
                        color: form.editor.statusIsProblem ? Theme.danger : Theme.tertiaryText
                    }
                }
            }
        }
    }

    SettingsSection {
        header: "You"
        footer: "Changes are saved as you type."

        SettingsRow {
            label: "Label in sidebar"
            note: form.editor.nameUnsaved ? form.notSaved : ""
            AccountField {
                objectName: "labelField"
                isInvalid: form.editor.nameUnsaved
                text: form.editor.name
                Accessible.name: "Label in sidebar"
                onTextEdited: form.editor.name = text
            }
        }
        SettingsRow {
            label: "Your name"
            note: form.editor.displayNameUnsaved ? form.notSaved : ""
            AccountField {
                objectName: "displayNameField"
                isInvalid: form.editor.displayNameUnsaved
                text: form.editor.displayName
                Accessible.name: "Your name"
                onTextEdited: form.editor.displayName = text
            }
        }
        SettingsRow {
            label: "Also send as"
            note: form.editor.aliasesUnsaved ? form.notSaved : ""
            AccountField {
                id: aliasField
                objectName: "aliasField"
                isInvalid: form.editor.aliasesUnsaved
                text: form.editor.aliasInput
                placeholderText: "me@one.test, me@two.test"
                Accessible.name: "Also send as"
                Controls.ToolTip.text: "Addresses this account can send from, like Gmail's \u201CSend mail as\u201D. Set them up with your provider first."
                Controls.ToolTip.visible: aliasHover.hovered
                Controls.ToolTip.delay: 600
                HoverHandler { id: aliasHover }
                onTextEdited: form.editor.aliasInput = text
            }
        }
        SettingsTextRow {
            verticalPadding: Units.m
            ColumnLayout {
                width: parent.width
                spacing: Units.s
                Text {
                    text: "Signature"
                    font: Typography.text
                    color: Theme.primaryText
                }
                SignatureEditor {
                    Layout.fillWidth: true
                    editor: form.editor
                }
                Text {
                    objectName: "signatureNote"
                    visible: form.editor.signatureUnsaved
                    text: form.notSaved
                    textFormat: Text.PlainText
                    font: Typography.footnote
                    color: Theme.danger
                }
            }
        }
    }

    SettingsSection {
        objectName: "signInSection"
        header: "Sign-in"
        footer: form.editor.signInFooter

        SettingsRow {
            visible: form.editor.showsPassword
            label: form.editor.passwordTitle
            AccountField {
                id: passwordField
                objectName: "newPasswordField"
                echoMode: TextInput.Password
                text: form.editor.newPassword
                Accessible.name: form.editor.passwordTitle
                onTextEdited: form.editor.newPassword = text
                onVisibleChanged: if (visible) forceActiveFocus()
            }
        }
        // The rows' controls below are made only while their row shows:
        // most forms never show them.
        SettingsTextRow {
            visible: form.editor.showsPassword
            Loader {
                width: parent.width
                active: form.editor.showsPassword
                sourceComponent: RowLayout {
                    spacing: Units.s
                    SecondaryButtonStyle {
                        objectName: "cancelPasswordButton"
                        text: "Cancel"
                        size: ButtonSize.Small
                        onClicked: form.editor.showsPassword = false
                    }
                    Item { Layout.fillWidth: true }
                    PrimaryButtonStyle {
                        objectName: "checkAndSaveButton"
                        text: "Check and Save"
                        size: ButtonSize.Small
                        enabled: form.editor.canCheckAndSave
                        onClicked: form.editor.checkAndSave()
                    }
                }
            }
        }
        SettingsRow {
            visible: !form.editor.showsPassword && form.editor.isMicrosoft
            label: "Microsoft account"
            Loader {
                active: !form.editor.showsPassword && form.editor.isMicrosoft
                sourceComponent: SecondaryButtonStyle {
                    objectName: "signInAgainButton"
                    text: "Sign In Again\u2026"
                    size: ButtonSize.Small
                    enabled: form.editor.canChangeSignIn
                    onClicked: form.editor.signInAgain()
                }
            }
        }
        SettingsRow {
            visible: !form.editor.showsPassword && !form.editor.isMicrosoft
            label: "Password"
            SecondaryButtonStyle {
                objectName: "updatePasswordButton"
                text: "Update Password\u2026"
                size: ButtonSize.Small
                enabled: form.editor.canChangeSignIn
                onClicked: form.editor.showsPassword = true
            }
        }
    }

    SettingsSection {
        objectName: "serversSection"
        header: "Servers"

        SettingsRow {
            label: "Username"
            AccountField {
                objectName: "usernameField"
                text: form.editor.username
                Accessible.name: "Username"
                onTextEdited: form.editor.username = text
            }
        }
        SettingsRow {
            label: "Incoming (IMAP) server"
            AccountField {
                objectName: "imapHostField"
                text: form.editor.imapHost
                Accessible.name: "Incoming (IMAP) server"
                onTextEdited: form.editor.imapHost = text
            }
        }
        SettingsRow {
            label: "IMAP port"
            AccountField {
                objectName: "imapPortField"
                width: 80
                text: form.editor.imapPort
                validator: IntValidator {}
                Accessible.name: "IMAP port"
                onTextEdited: form.editor.imapPort = text
            }
        }
        SettingsRow {
            label: "Outgoing (SMTP) server"
            AccountField {
                objectName: "smtpHostField"
                text: form.editor.smtpHost
                Accessible.name: "Outgoing (SMTP) server"
                onTextEdited: form.editor.smtpHost = text
            }
        }
        SettingsRow {
            label: "SMTP port"
            AccountField {
                objectName: "smtpPortField"
                width: 80
                text: form.editor.smtpPort
                validator: IntValidator {}
                Accessible.name: "SMTP port"
                onTextEdited: form.editor.smtpPort = text
            }
        }
        SettingsTextRow {
            ColumnLayout {
                width: parent.width
                spacing: Units.s
                CheckResult {
                    Layout.fillWidth: true
                    visible: form.editor.checkState === "ok" || form.editor.checkState === "failed"
                    editor: form.editor
                    showsOutcome: true
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Units.s
                    CheckResult {
                        Layout.fillWidth: true
                        editor: form.editor
                    }
                    SecondaryButtonStyle {
                        objectName: "checkConnectionButton"
                        text: "Check Connection"
                        size: ButtonSize.Small
                        enabled: form.editor.canCheck
                        onClicked: form.editor.checkConnection()
                    }
                    PrimaryButtonStyle {
                        objectName: "saveAndReconnectButton"
                        text: "Save and Reconnect"
                        size: ButtonSize.Small
                        enabled: form.editor.canSaveServers
                        onClicked: form.editor.saveAndReconnect()
                    }
                }
            }
        }
    }

    SettingsSection {
        footer: "Removes the account and its downloaded mail from this computer. Nothing on the server changes."

        SettingsTextRow {
            SecondaryButtonStyle {
                objectName: "removeAccountButton"
                text: "Remove Account\u2026"
                size: ButtonSize.Small
                destructive: true
                onClicked: form.editor.confirmsRemoval = true
            }
        }
    }

    // The removal dialog, made when first asked for and kept: most forms
    // never show it. The loader itself is never seen, so that the form's
    // column leaves it no room; the dialog shows in the window's overlay.
    Loader {
        id: removal
        visible: false
        property bool asked: false
        active: asked || form.editor.confirmsRemoval
        Connections {
            target: form.editor
            function onChanged() { if (form.editor.confirmsRemoval) removal.asked = true }
        }
        sourceComponent: RemoveAccountDialog {
            editor: form.editor
        }
    }
}
