import QtQuick
import Quillmere

// The Notifications pane: new-mail notifications, people only, the test
// notification and the launcher badge. The switches show the stored keys;
// NotificationSettingsModel does what a change does beyond storing.
SettingsForm {
    id: pane

    required property var model
    required property var bindings
    readonly property alias notifications: notifications

    objectName: "notificationSettings"

    NotificationSettingsModel {
        id: notifications
        app: pane.model
        bindings: pane.bindings
    }
    // The status is read each time the pane comes on screen.
    onVisibleChanged: if (visible) notifications.shown()
    Component.onCompleted: if (visible) notifications.shown()

    SettingsSection {
        footer: "Sign-in codes appear right in the notification with a Copy Code button. Notifications include Archive and Mark as Read."

        SettingsSwitch {
            objectName: "notificationsSwitch"
            label: "Notify me about new mail"
            checked: pane.bindings.notificationsEnabled
            onToggled: on => notifications.setEnabled(on)
        }
        SettingsSwitch {
            objectName: "peopleOnlySwitch"
            label: "Only for mail from people"
            enabled: pane.bindings.notificationsEnabled
            opacity: enabled ? 1 : 0.5
            checked: pane.bindings.notifyPeopleOnly
            onToggled: on => pane.bindings.notifyPeopleOnly = on
        }
        SettingsRow {
            objectName: "testNotificationRow"
            SecondaryButtonStyle {
                objectName: "testNotificationButton"
                text: "Send a Test Notification"
                size: ButtonSize.Small
                enabled: pane.bindings.notificationsEnabled
                onClicked: notifications.sendTest()
            }
        }
    }

    SettingsSection {
        SettingsSwitch {
            objectName: "launcherBadgeSwitch"
            label: "Show unread count on the launcher icon"
            checked: pane.bindings.showDockBadge
            onToggled: on => notifications.setDockBadge(on)
        }
    }
}
