import QtQuick
import QtQuick.Layouts
import Quillmere

// The docked composer's top line: its title, the From menu when there is a
// choice, and the close button.
RowLayout {
    id: header

    required property ComposerViewModel composer

    objectName: "dockedHeader"
    Layout.fillHeight: false
    Layout.preferredHeight: 36
    Layout.minimumHeight: 36
    Layout.maximumHeight: 36
    spacing: Units.s

    Text {
        Layout.leftMargin: Units.xl
        Layout.fillWidth: true
        text: header.composer.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: Typography.smallMedium
        color: Theme.tertiaryText
    }
    FromPicker {
        visible: header.composer.hasFromChoices
        composer: header.composer
    }
    IconButton {
        objectName: "dockedClose"
        Layout.rightMargin: Units.s
        symbol: "xmark"
        label: "Close"
        tint: Theme.secondaryText
        size: 24
        onClicked: header.composer.close()
    }
}
