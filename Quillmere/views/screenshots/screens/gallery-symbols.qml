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
        spacing: Units.xxs
        Repeater {
            model: DesignImages.symbolNames()
            delegate: Row {
                required property string modelData
                width: 230
                height: 24
                spacing: Units.s
                Icon { name: modelData; size: Units.iconL; color: Theme.primaryText; anchors.verticalCenter: parent.verticalCenter }
                Text { text: modelData; font: Typography.caption2; color: Theme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
            }
        }
    }
}
