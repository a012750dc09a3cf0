import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The change menu behind "…": shorter, longer, more formal, friendlier, or
// spelling and grammar only.
PlainPointerButtonStyle {
    id: control

    required property AIWriterModel writer
    readonly property alias menu: items

    objectName: "aiMoreWaysMenu"
    implicitWidth: 28
    implicitHeight: Units.controlHeight
    focusPolicy: Qt.TabFocus
    Accessible.name: "More ways to change it"
    Controls.ToolTip.text: "Shorter, longer, more formal, friendlier, or fix spelling"
    Controls.ToolTip.visible: hovered && !items.visible
    Controls.ToolTip.delay: 600

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: "ellipsis"
            size: 13
            color: Theme.secondaryText
        }
    }

    onClicked: items.toggleUnder(control, 0)

    PopupMenu {
        id: items
        objectName: "aiChangeOptions"
        takesKeyboardOnClick: false

        Instantiator {
            model: control.writer.changeOptions
            delegate: PopupMenuItem {
                id: item
                required property var modelData
                text: modelData.title
                implicitWidth: 230
                implicitHeight: Units.controlHeightSmall
                focusPolicy: Qt.TabFocus
                contentItem: Row {
                    spacing: Units.s
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: item.modelData.symbol
                        size: 13
                        color: Theme.primaryText
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: item.text
                        textFormat: Text.PlainText
                        font: Typography.text
                        color: Theme.primaryText
                    }
                }
                background: Rectangle {
                    color: item.highlighted ? Theme.accentFill : "transparent"
                    radius: Units.radiusSmall
                }
                onTriggered: control.writer.changeWithAI(modelData.instruction, modelData.status)
            }
            onObjectAdded: (index, item) => items.insertItem(index, item)
            onObjectRemoved: (index, item) => items.removeItem(item)
        }
    }
}
