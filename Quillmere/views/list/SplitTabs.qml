import QtQuick
import QtQuick.Layouts
import Quillmere

// The inbox split: People, Updates and All side by side, 2 points apart.
RowLayout {
    id: tabs

    required property ThreadListModel list

    objectName: "splitTabs"
    spacing: Units.xxxs

    Repeater {
        model: tabs.list.splitTabRows
        delegate: SplitTab {
            required property var model
            title: model.title
            count: model.count
            isSelected: model.isSelected
            accessibleName: model.accessibleName
            onClicked: tabs.list.selectSplit(model.split)
        }
    }
    Item { Layout.fillWidth: true }
}
