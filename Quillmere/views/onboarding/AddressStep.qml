import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// Step 1: the address to add and the service it is hosted by. The tiles
// follow the address until the user picks one; Continue (or Return) submits
// the address, showing "Looking up settings…" while servers are looked up.
// The second button is Cancel (and Escape) in the sheet, Back in the first
// run.
StepLayout {
    id: page

    property SetupFlow flow
    property AppModel model
    property bool isSheet: false
    property var frame
    readonly property bool active: frame ? frame.isCurrent : true
    readonly property var tiles: [["gmail", "Gmail"], ["icloud", "iCloud"], ["outlook", "Outlook"],
                                  ["yahoo", "Yahoo"], ["fastmail", "Fastmail"], ["imap", "Other IMAP"]]

    objectName: "addressStep"
    position: 1
    title: "Add an account"
    lead: "Start with the address you want to read here."

    function cancel() {
        flow.cancelDiscovery();
        flow.cancelAttempt();
        model.finishAddingAccount();
    }

    Column {
    width: page.width
    spacing: Units.xxxl

    FormField {
        width: parent.width
        label: "Email address"
        error: page.flow.emailError

        FieldStyle {
            id: address
            objectName: "addressField"
            width: parent.width
            fieldHeight: Units.controlHeightLarge
            isInvalid: page.flow.emailError.length > 0
            text: page.flow.email
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            Accessible.name: "Email address"
            onTextEdited: {
                page.flow.email = text;
                page.flow.emailChanged();
            }
            Component.onCompleted: forceActiveFocus()

            Text {
                objectName: "addressPlaceholder"
                anchors.left: parent.left
                anchors.leftMargin: parent.leftPadding
                anchors.verticalCenter: parent.verticalCenter
                visible: parent.text.length === 0
                text: "name@example.com"
                font: Typography.subheadline
                color: Theme.placeholder
                Accessible.ignored: true
            }
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: 7

        Text {
            text: "Hosted by"
            font: Typography.label
            color: Theme.primaryText
        }
        GridLayout {
            objectName: "providerTiles"
            Layout.fillWidth: true
            columns: 3
            rowSpacing: Units.s
            columnSpacing: Units.s
            Repeater {
                model: page.tiles
                ProviderTile {
                    required property var modelData
                    objectName: "tile-" + modelData[0]
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    provider: modelData[0]
                    name: modelData[1]
                    isSelected: page.flow.provider === modelData[0]
                    onClicked: {
                        if (page.flow.provider !== modelData[0]) page.flow.provider = modelData[0];
                        page.flow.providerWasChosen = true;
                        // A click takes no keyboard: it goes on typing into the address.
                        if (!activeFocus) address.forceActiveFocus();
                    }
                }
            }
        }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font)
            text: "Picked from your address. For a work or custom domain, choose Other IMAP and Quillmere finds the right servers, whether it's Google Workspace, Microsoft 365, Zoho or your web host."
            font: Typography.small
            color: Theme.tertiaryText
        }
    }
    }

    actions: [
        PrimaryButtonStyle {
            id: continueButton
            objectName: "continueButton"
            size: ButtonSize.Large
            enabled: !page.flow.isDiscovering
            text: page.flow.isDiscovering ? "Looking up settings…" : "Continue"
            contentItem: Row {
                spacing: Units.s
                Controls.BusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: page.flow.isDiscovering
                    running: visible
                    width: 16
                    height: 16
                    padding: 0
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: continueButton.text
                    textFormat: Text.PlainText
                    font: continueButton.font
                    color: "white"
                }
            }
            onClicked: page.flow.submitAddress()
        },
        SecondaryButtonStyle {
            objectName: page.isSheet ? "cancelButton" : "backButton"
            size: ButtonSize.Large
            text: page.isSheet ? "Cancel" : "Back"
            onClicked: page.isSheet ? page.cancel() : page.flow.goBack(0)
        }
    ]

    Shortcut {
        enabled: page.active && !page.flow.isDiscovering
        sequences: ["Return", "Enter"]
        onActivated: page.flow.submitAddress()
    }
    Shortcut {
        enabled: page.active && page.isSheet
        sequences: [StandardKey.Cancel]
        onActivated: page.cancel()
    }
}
