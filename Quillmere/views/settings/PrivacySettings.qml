import QtQuick
import QtQuick.Layouts
import Quillmere

// The Privacy pane: remote images, sender pictures and their cache, mail in
// the desktop's search, and where data lives. PrivacySettingsModel does
// what a change does beyond storing it.
SettingsForm {
    id: pane

    required property var model
    required property var bindings
    readonly property alias privacy: privacy

    objectName: "privacySettings"

    PrivacySettingsModel {
        id: privacy
        app: pane.model
        bindings: pane.bindings
    }
    onVisibleChanged: if (visible) privacy.shown()

    SettingsSection {
        header: "Remote images"
        footer: "Tracking pixels, the invisible images senders use to see when you open their mail, are removed either way. Turn this off to block every remote image until you ask for it."

        SettingsSwitch {
            objectName: "remoteImagesSwitch"
            label: "Load remote images automatically"
            checked: pane.model ? pane.model.loadRemoteImages : true
            onToggled: on => pane.model.loadRemoteImages = on
        }
    }

    SettingsSection {
        header: "Sender pictures"
        footer: "Pictures come from your Contacts first. Quillmere can also look up a person's Gravatar, and a company's official mail logo (BIMI), its website icon, or, as a last resort, Google's public icon service. Only the address or domain is used, never anything from a message."

        SettingsSwitch {
            objectName: "senderPicturesSwitch"
            label: "Look up sender pictures"
            checked: pane.bindings.lookUpSenderPictures
            onToggled: on => privacy.setLookUpSenderPictures(on)
        }
        SettingsRow {
            label: "Photos from Contacts"
            ContactsAccessButton {}
        }
        SettingsRow {
            SecondaryButtonStyle {
                objectName: "clearPicturesButton"
                text: privacy.cleared ? "Cleared" : "Clear Picture Cache"
                size: ButtonSize.Small
                onClicked: privacy.clearPictureCache()
            }
        }
    }

    SettingsSection {
        footer: "Desktop search gets the subject, the people and the one-line preview, never the full message. Turning this off removes Quillmere mail from desktop search."

        SettingsSwitch {
            objectName: "desktopSearchSwitch"
            label: "Show mail in desktop search"
            checked: privacy.indexInSearch
            onToggled: on => privacy.indexInSearch = on
        }
    }

    SettingsSection {
        header: "Your data"

        SettingsRow {
            label: "Mail is stored in"
            Text {
                text: privacy.mailFolderText
                textFormat: Text.PlainText
                font: Typography.text
                color: Theme.secondaryText
            }
        }
        SettingsRow {
            label: "Passwords are stored in"
            Text {
                text: privacy.passwordsText
                textFormat: Text.PlainText
                font: Typography.text
                color: Theme.secondaryText
            }
        }
        SettingsRow {
            SecondaryButtonStyle {
                objectName: "showMailFolderButton"
                text: "Show Mail Folder in File Manager"
                size: ButtonSize.Small
                onClicked: privacy.showMailFolder()
            }
        }
    }
}
