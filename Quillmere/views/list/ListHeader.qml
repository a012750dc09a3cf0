import QtQuick
import QtQuick.Layouts
import Quillmere

// The list pane's own toolbar: the list title with its counts under it (the
// window shows no subtitle), the filter and More menus, and the search
// field on a row of its own.
ColumnLayout {
    id: header

    required property AppModel model
    required property ThreadListModel list

    // Gives the search field the keyboard focus.
    function focusSearch() { search.focusField() }

    objectName: "listHeader"
    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        Layout.preferredHeight: 44
        // Room for the split view's sidebar control at the leading edge.
        Layout.leftMargin: 48
        Layout.rightMargin: Units.m
        spacing: Units.xxxs

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 1
            Text {
                objectName: "listTitle"
                Layout.fillWidth: true
                text: header.model.listTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Typography.headline
                color: Theme.primaryText
                Accessible.role: Accessible.Heading
            }
            Text {
                objectName: "listSubtitle"
                Layout.fillWidth: true
                visible: text.length > 0
                text: header.list.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Typography.meta
                color: Theme.tertiaryText
            }
        }
        ToolbarMenuButton {
            objectName: "filterButton"
            symbol: header.list.filterSymbol
            label: header.list.filterHelp
            tint: header.model.hasFilters ? Theme.accent : Theme.secondaryText
            menuComponent: FilterMenu {
                model: header.model
                list: header.list
            }
        }
        ToolbarMenuButton {
            objectName: "moreButton"
            symbol: "ellipsis"
            label: "More actions for this list"
            menuComponent: ListActionsMenu {
                model: header.model
                list: header.list
            }
        }
    }
    ListSearchField {
        id: search
        Layout.fillWidth: true
        Layout.leftMargin: Units.l
        Layout.rightMargin: Units.l
        model: header.model
        prompt: header.list.searchPrompt
    }
}
