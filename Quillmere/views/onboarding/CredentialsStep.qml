import QtQuick
import QtQuick.Layouts
import Quillmere

// Step 2: what the chosen provider needs. Outlook signs in on Microsoft's
// own page; every other provider asks for a password, with the app-password
// steps, what discovery found, the sender name and the server settings.
// The texts come from CredentialsStepModel.
StepLayout {
    id: page

    property SetupFlow flow
    property AppModel model
    property bool isSheet: false
    property var frame
    readonly property bool active: frame ? frame.isCurrent : true

    objectName: "credentialsStep"
    position: 2
    title: stepTexts.title
    lead: stepTexts.lead

    CredentialsStepModel {
        id: stepTexts
        flow: page.flow
    }

    // The password branch coming on screen: servers open for IMAP, the
    // password focused.
    function passwordBranchShown() {
        if (stepTexts.isMicrosoft) return;
        servers.open = stepTexts.showsServersInitially;
        password.forceActiveFocus();
    }
    Connections {
        target: stepTexts
        function onIsMicrosoftChanged() { page.passwordBranchShown(); }
    }
    Component.onCompleted: passwordBranchShown()

    function primaryAction() {
        if (!stepTexts.isMicrosoft) page.flow.connect(page.model);
        else if (!page.flow.isSigningInWithMicrosoft) page.flow.signInWithMicrosoft(page.model);
    }

    // The Microsoft branch.
    Column {
        objectName: "microsoftBranch"
        width: page.width
        visible: stepTexts.isMicrosoft
        spacing: Units.xxxl

        MicrosoftStepsCard {
            width: parent.width
            steps: stepTexts.microsoftSteps
        }
        FormField {
            width: parent.width
            label: "Your name"
            help: "Shown to the people you write to. Leave empty to use your Microsoft name."
            FieldStyle {
                width: parent.width
                fieldHeight: Units.controlHeightLarge
                text: page.flow.displayName
                Accessible.name: "Name"
                onTextEdited: page.flow.displayName = text
            }
        }
        RowLayout {
            objectName: "microsoftError"
            width: parent.width
            visible: page.flow.passwordError.length > 0
            spacing: 5
            Icon {
                Layout.alignment: Qt.AlignTop
                name: "exclamationmark.circle.fill"
                size: 12.5
                color: Theme.danger
            }
            Text {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: Typography.lineHeight(font)
                maximumLineCount: 3
                elide: Text.ElideRight
                text: page.flow.passwordError
                textFormat: Text.PlainText
                font: Typography.small
                color: Theme.danger
            }
        }
        MailboxElsewhereBox {
            objectName: "mailboxElsewhere"
            width: parent.width
            visible: stepTexts.showsMailboxElsewhere
            texts: stepTexts
            onUseElsewhere: page.flow.useMailboxElsewhere()
        }
    }

    // The password branch.
    Column {
        objectName: "passwordBranch"
        width: page.width
        visible: !stepTexts.isMicrosoft
        spacing: Units.xxxl

        AppPasswordCard {
            width: parent.width
            visible: stepTexts.showsAppPasswordCard
            texts: stepTexts
            provider: page.flow.provider
            onLinkActivated: (url) => stepTexts.openLink(page.model, url)
        }
        DiscoveryNoteCard {
            objectName: "discoveryCard"
            width: parent.width
            visible: stepTexts.showsNoteCard
            texts: stepTexts
            onLinkActivated: (url) => stepTexts.openLink(page.model, url)
        }
        FormField {
            width: parent.width
            label: stepTexts.passwordLabel
            help: "Stored only in your computer's keyring. It's used to sign in and nothing else."
            error: page.flow.passwordError
            FieldStyle {
                id: password
                objectName: "passwordField"
                width: parent.width
                fieldHeight: Units.controlHeightLarge
                echoMode: TextInput.Password
                isInvalid: page.flow.passwordError.length > 0
                text: page.flow.password
                Accessible.name: "Password"
                onTextEdited: page.flow.password = text

                Text {
                    objectName: "passwordPlaceholder"
                    anchors.left: parent.left
                    anchors.leftMargin: parent.leftPadding
                    anchors.verticalCenter: parent.verticalCenter
                    visible: parent.text.length === 0
                    text: stepTexts.passwordPlaceholder
                    textFormat: Text.PlainText
                    font: Typography.subheadline
                    color: Theme.placeholder
                    Accessible.ignored: true
                }
            }
        }
        FormField {
            width: parent.width
            label: "Your name"
            help: "Shown to the people you write to."
            FieldStyle {
                width: parent.width
                fieldHeight: Units.controlHeightLarge
                text: page.flow.displayName
                Accessible.name: "Name"
                onTextEdited: page.flow.displayName = text
            }
        }
        ServerSettings {
            id: servers
            width: parent.width
            flow: page.flow
        }
    }

    actions: [
        PrimaryButtonStyle {
            id: microsoftButton
            objectName: "signInWithMicrosoft"
            visible: stepTexts.isMicrosoft
            enabled: !page.flow.isSigningInWithMicrosoft
            size: ButtonSize.Large
            text: "Sign in with Microsoft"
            contentItem: Row {
                spacing: Units.s
                ProviderLogo {
                    anchors.verticalCenter: parent.verticalCenter
                    provider: "outlook"
                    size: 16
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: microsoftButton.text
                    textFormat: Text.PlainText
                    font: microsoftButton.font
                    color: "white"
                }
            }
            onClicked: page.primaryAction()
        },
        PrimaryButtonStyle {
            objectName: "connectAccount"
            visible: !stepTexts.isMicrosoft
            size: ButtonSize.Large
            text: "Connect account"
            onClicked: page.primaryAction()
        },
        SecondaryButtonStyle {
            objectName: "backButton"
            visible: !stepTexts.isMicrosoft
            size: ButtonSize.Large
            text: "Back"
            onClicked: page.flow.goBack(1)
        }
    ]

    Shortcut {
        enabled: page.active
        sequences: ["Return", "Enter"]
        onActivated: page.primaryAction()
    }
}
