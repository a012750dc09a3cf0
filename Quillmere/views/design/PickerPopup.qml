import QtQuick
import QtQuick.Templates as T
import Quillmere

// The list a picker opens, in the menus' one look: the menus' surface and
// inset, its choices drawn as checkable menu items (PickerChoice), kept a
// margin inside the window. Set as a picker's popup with its combo box:
//   popup: PickerPopup { comboBox: control }
T.Popup {
    id: popup

    required property T.ComboBox comboBox
    // The width of the longest choice's title, when the picker knows it: the
    // list is at least wide enough for it beside the tick's column.
    property real widestChoice: 0

    y: comboBox.height + 2
    width: Math.max(comboBox.width, Math.ceil(widestChoice) + 30 + 14)
    implicitHeight: Math.min(implicitContentHeight + topPadding + bottomPadding, 320)
    leftPadding: 0
    rightPadding: 0
    topPadding: 5
    bottomPadding: 5
    margins: Units.s

    contentItem: ListView {
        clip: true
        implicitHeight: contentHeight
        model: popup.comboBox.delegateModel
        currentIndex: popup.comboBox.highlightedIndex
        boundsBehavior: Flickable.StopAtBounds
    }
    background: PopupSurface {}
}
