import QtQuick
import Quillmere

// The row of tabs at the top of the settings window, centred: a symbol
// over a title each, the selected one in the accent colour.
Item {
    id: bar

    // Maps of title and symbol, in order.
    property var tabs: []
    property int currentIndex: 0

    implicitHeight: 60

    Row {
        anchors.centerIn: parent
        spacing: Units.xxxs

        Repeater {
            model: bar.tabs
            delegate: SettingsTabButton {
                required property var modelData
                required property int index
                objectName: "settingsTab-" + modelData.title
                title: modelData.title
                symbol: modelData.symbol
                isSelected: bar.currentIndex === index
                onClicked: bar.currentIndex = index
            }
        }
    }
}
