import QtQuick
import QtQuick.Layouts
import Quillmere

// Above a message of the drafts folder: the "Draft" badge and the way back
// into the composer.
RowLayout {
    id: strip

    signal edit()

    objectName: "draftStrip"
    spacing: Units.s

    Rectangle {
        implicitWidth: badge.implicitWidth + 14
        implicitHeight: 20
        radius: Units.radiusSmall
        color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.12)
        Text {
            id: badge
            anchors.centerIn: parent
            text: "Draft"
            font: Typography.footnoteSemibold
            color: Theme.warning
        }
    }

    PrimaryButtonStyle {
        objectName: "editDraftButton"
        size: ButtonSize.Small
        text: "Edit Draft"
        contentItem: Row {
            spacing: 5
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "pencil"
                size: Units.iconXs
                color: "white"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Edit Draft"
                font: ButtonSize.font(ButtonSize.Small, Font.DemiBold)
                color: "white"
            }
        }
        onClicked: strip.edit()
    }
}
