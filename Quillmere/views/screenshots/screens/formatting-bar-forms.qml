import QtQuick
import QtQuick.Layouts
import Quillmere

// The formatting controls in each of their forms as the bar narrows: the
// icon row, the compact menu, nothing (the outline shows the space given).
Rectangle {
    id: screen
    color: Theme.windowBackground
    width: 360
    height: column.implicitHeight + 48

    EditorController { id: controller }

    ColumnLayout {
        id: column
        x: 24
        y: 24
        spacing: Units.xl

        Repeater {
            model: [200, 100, 20]
            delegate: Rectangle {
                required property int modelData
                implicitWidth: modelData + 2
                implicitHeight: 30
                color: Theme.textBackground
                border.width: Units.hairline
                border.color: Theme.separator
                radius: 4
                FormattingBar {
                    x: 1
                    y: 1
                    width: parent.modelData
                    height: Units.controlHeight
                    editor: controller
                }
            }
        }
    }
}
