import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillmere

// The application's own pop-up picker, drawn like FieldStyle's text field:
// a rounded box with a 1-point outline, the choice and a chevron, and a
// list of choices in the theme's colours (light or dark).
T.ComboBox {
    id: picker

    implicitWidth: 240
    implicitHeight: Units.controlHeight
    leftPadding: Units.m
    rightPadding: 30
    font: Typography.text

    contentItem: Text {
        text: picker.displayText
        font: picker.font
        color: picker.enabled ? Theme.primaryText : Theme.tertiaryText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: Icon {
        name: "chevron.down"
        size: Units.iconS
        color: Theme.secondaryText
        x: picker.width - width - 10
        y: (picker.height - height) / 2
    }

    background: Rectangle {
        radius: Units.radiusRow
        color: Theme.textBackground
        border.width: Units.hairline
        border.color: picker.visualFocus ? Theme.accent : Theme.border
    }

    delegate: T.ItemDelegate {
        id: choice
        required property int index
        required property var modelData
        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: 26
        leftPadding: Units.m
        rightPadding: Units.m
        highlighted: picker.highlightedIndex === index
        contentItem: Text {
            text: picker.textRole ? choice.modelData[picker.textRole] : choice.modelData
            font: picker.font
            color: choice.highlighted ? Theme.onInk : Theme.primaryText
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            radius: Units.radiusSmall
            color: choice.highlighted ? Theme.accent : "transparent"
        }
    }

    popup: T.Popup {
        y: picker.height + 2
        width: picker.width
        implicitHeight: Math.min(contentItem.implicitHeight + 8, 320)
        padding: Units.xxs
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: picker.delegateModel
            currentIndex: picker.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
        }
        background: PopupSurface {
            radius: Units.radiusControl
        }
    }
}
