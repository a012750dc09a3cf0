import QtQuick
import QtQuick.Layouts
import Quillmere

// What the main window shows until the root view fills it: the mark, and a
// line for the phase the model is in.
Item {
    id: placeholder

    required property var model
    readonly property bool onboarding: !!model && model.phase === 0

    objectName: "rootPlaceholder"

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16

        AppMark {
            Layout.alignment: Qt.AlignHCenter
            size: 96
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Quillmere"
            font: Typography.display
            color: Theme.primaryText
        }
        Text {
            objectName: "rootPlaceholderLine"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 360
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: placeholder.onboarding
                  ? "Adding an account comes in a later version of Quillmere."
                  : "Your mail is kept in sync here. Its mailboxes and messages come in a later version of Quillmere."
            font: Typography.body
            color: Theme.secondaryText
        }
    }
}
