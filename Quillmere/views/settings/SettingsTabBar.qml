import QtQuick
import Quillmere

// The row of tabs at the top of the settings window, centred: a symbol
// over a title each, the selected one in the accent colour. Each tab is a
// stop of Tab; Left and Right choose the tab beside the one with the
// keyboard, which goes along.
Item {
    id: bar

    // Maps of title and symbol, in order.
    property var tabs: []
    property int currentIndex: 0

    // The keyboard to the selected tab.
    function takeKeyboard() {
        const tab = buttons.itemAt(currentIndex)
        if (tab) tab.forceActiveFocus(Qt.TabFocusReason)
    }
    function choose(index) {
        if (index < 0 || index >= buttons.count) return
        currentIndex = index
        takeKeyboard()
    }

    implicitHeight: 60

    Row {
        anchors.centerIn: parent
        spacing: Units.xxxs

        Repeater {
            id: buttons
            model: bar.tabs
            delegate: SettingsTabButton {
                required property var modelData
                required property int index
                objectName: "settingsTab-" + modelData.title
                title: modelData.title
                symbol: modelData.symbol
                isSelected: bar.currentIndex === index
                onClicked: bar.currentIndex = index
                Keys.onLeftPressed: bar.choose(index - 1)
                Keys.onRightPressed: bar.choose(index + 1)
            }
        }
    }
}
