import QtQuick
import QtQuick.Layouts
import Quillmere

// The inbox split: People, Updates and All side by side, 2 points apart.
RowLayout {
    id: tabs

    required property ThreadListModel list

    objectName: "splitTabs"
    spacing: 2

    Repeater {
        model: tabs.list.splitTabs
        delegate: SplitTab {
            required property var modelData
            title: modelData.title
            count: modelData.count
            isSelected: modelData.isSelected
            accessibleName: modelData.accessibleName
            onClicked: tabs.list.selectSplit(modelData.split)
        }
    }
    Item { Layout.fillWidth: true }
}
