import QtQuick
import Quillmere

// Every symbol the views may name, at 16 points, with its name.
Rectangle {
    color: Theme.windowBackground
    width: 960
    height: flow.implicitHeight + 32

    Flow {
        id: flow
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 4
        Repeater {
            model: DesignImages.symbolNames()
            delegate: Row {
                required property string modelData
                width: 230
                height: 24
                spacing: 8
                Icon { name: modelData; size: 16; color: Theme.primaryText; anchors.verticalCenter: parent.verticalCenter }
                Text { text: modelData; font: Typography.caption2; color: Theme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
            }
        }
    }
}
