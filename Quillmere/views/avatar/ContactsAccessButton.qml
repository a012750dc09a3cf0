import QtQuick
import Quillmere

// Whether sender pictures may come from the address book: "On" with a
// check while it answers, else "Allow Access…", which asks it again.
Item {
    id: control

    // The state shown; the desktop's address book unless a screen gives its own.
    property QtObject access: ContactsAccessModel {}

    implicitWidth: access.isOn ? onLabel.implicitWidth : allowButton.implicitWidth
    implicitHeight: access.isOn ? onLabel.implicitHeight : allowButton.implicitHeight

    Row {
        id: onLabel
        objectName: "contactsAccessOn"
        visible: control.access.isOn
        spacing: Units.xxs
        anchors.verticalCenter: parent.verticalCenter

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "checkmark"
            size: Units.iconS
            color: Theme.secondaryText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.access.title
            textFormat: Text.PlainText
            font: Typography.body
            color: Theme.secondaryText
        }
    }

    SecondaryButtonStyle {
        id: allowButton
        objectName: "contactsAccessAllow"
        visible: !control.access.isOn
        size: ButtonSize.Small
        text: control.access.title
        onClicked: control.access.requestAccess()
    }
}
