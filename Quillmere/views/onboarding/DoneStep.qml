import QtQuick
import QtQuick.Layouts
import Quillmere

// The last page: the account is connected and syncing; sender pictures from
// the address book; four keys worth knowing; "Open inbox" ends setup and
// "Add another account" starts over at the address.
ColumnLayout {
    id: page

    property SetupFlow flow
    property AppModel model
    property bool isSheet: false
    property var frame
    readonly property bool active: frame ? frame.isCurrent : true

    objectName: "doneStep"
    spacing: 0

    Illustration {
        Layout.leftMargin: -14
        Layout.bottomMargin: Units.xl
        name: "connected"
        illustrationWidth: 96
    }
    Text {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: Typography.lineHeight(font)
        text: "You're connected"
        font: Typography.title2
        color: Theme.primaryText
    }
    Text {
        objectName: "doneLead"
        Layout.fillWidth: true
        Layout.topMargin: Units.s
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: Typography.lineHeight(font, 3)
        text: page.flow.address + " is syncing. Your newest mail arrives first; older mail keeps loading while you work."
        textFormat: Text.PlainText
        font: Typography.lead
        color: Theme.secondaryText
    }

    Card {
        Layout.fillWidth: true
        Layout.topMargin: Units.xxxl
        radius: Units.radiusCard
        implicitHeight: contacts.implicitHeight + 32
        RowLayout {
            id: contacts
            x: 16
            y: 16
            width: parent.width - 32
            spacing: Units.l
            Icon {
                name: "person.crop.circle"
                size: Units.iconXl
                color: Theme.secondaryText
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Units.xxxs
                Text {
                    Layout.fillWidth: true
                    text: "Show photos from Contacts"
                    font: Typography.headline
                    color: Theme.primaryText
                }
                Text {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Typography.lineHeight(font)
                    text: "Put faces next to mail from people you know. Stays on your computer."
                    font: Typography.small
                    color: Theme.tertiaryText
                }
            }
            Item { Layout.preferredWidth: 8 }
            ContactsAccessButton {}
        }
    }

    Card {
        Layout.fillWidth: true
        Layout.topMargin: Units.l
        radius: Units.radiusCard
        implicitHeight: shortcuts.implicitHeight + 32
        ColumnLayout {
            id: shortcuts
            x: 16
            y: 16
            width: parent.width - 32
            spacing: Units.l
            SectionLabel { text: "Four keys worth knowing" }
            ShortcutRow { Layout.fillWidth: true; keys: ["J", "K"]; text: "Move down and up the list" }
            ShortcutRow { Layout.fillWidth: true; keys: ["E"]; text: "Archive the open conversation" }
            ShortcutRow { Layout.fillWidth: true; keys: ["R"]; text: "Reply" }
            ShortcutRow { Layout.fillWidth: true; keys: ["Ctrl+K"]; text: "Find any mailbox or action" }
        }
    }

    PinnedActions {
        Layout.alignment: Qt.AlignLeft
        Layout.topMargin: Units.xxxl
        implicitWidth: doneActions.implicitWidth
        implicitHeight: doneActions.implicitHeight
        RowLayout {
            id: doneActions
            spacing: Units.s
            PrimaryButtonStyle {
                objectName: "openInbox"
                size: ButtonSize.Large
                text: "Open inbox"
                onClicked: page.model.finishAddingAccount()
            }
            SecondaryButtonStyle {
                objectName: "addAnotherAccount"
                size: ButtonSize.Large
                text: "Add another account"
                onClicked: page.flow.backToAddress()
            }
        }
    }

    Shortcut {
        enabled: page.active
        sequences: ["Return", "Enter"]
        onActivated: page.model.finishAddingAccount()
    }
}
