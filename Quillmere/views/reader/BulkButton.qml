import QtQuick
import Quillmere

// A button of the bulk panel: the symbol before the title, in the primary
// style or the secondary one.
Loader {
    id: button

    property bool primary: false
    property string symbol
    property string text

    signal clicked()

    Accessible.name: text
    sourceComponent: primary ? primaryButton : secondaryButton

    Component {
        id: primaryButton
        PrimaryButtonStyle {
            text: button.text
            contentItem: Label { symbol: button.symbol; text: button.text; color: "white"; weight: Font.DemiBold }
            onClicked: button.clicked()
        }
    }
    Component {
        id: secondaryButton
        SecondaryButtonStyle {
            text: button.text
            contentItem: Label { symbol: button.symbol; text: button.text; color: Theme.primaryText; weight: Font.Normal }
            onClicked: button.clicked()
        }
    }

    component Label: Row {
        property string symbol
        property string text
        property color color
        property int weight
        spacing: Units.xs
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: parent.symbol
            size: 13
            color: parent.color
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: parent.text
            textFormat: Text.PlainText
            font: ButtonSize.font(ButtonSize.Regular, parent.weight)
            color: parent.color
        }
    }
}
