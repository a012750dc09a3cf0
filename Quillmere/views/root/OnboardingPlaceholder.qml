import QtQuick
import QtQuick.Layouts
import Quillmere

// The onboarding slot of the root view until account setup fills it: the
// mark, the name and a line saying that setup comes later.
Rectangle {
    objectName: "onboardingPlaceholder"
    color: Theme.windowBackground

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
            objectName: "onboardingPlaceholderLine"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 360
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Adding an account comes in a later version of Quillmere."
            font: Typography.body
            color: Theme.secondaryText
        }
    }
}
