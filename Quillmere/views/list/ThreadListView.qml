import QtQuick
import QtQuick.Layouts
import Quillmere

// The list pane: its header (the list title with its counts, the filter and
// More menus, the search field), the inbox split tabs, the search hints, a
// hairline, then the conversation table or, when nothing is listed, the
// empty state. The window takes the list title while the pane is shown.
// What each part shows is decided by the list model.
Rectangle {
    id: pane

    required property AppModel model

    objectName: "threadList"
    color: Theme.textBackground

    // Gives the keyboard to the conversation table itself, not to a row's
    // button it last passed the keyboard to. With nothing listed (a first
    // sync, an empty folder) the pane holds the keyboard itself, and hands it
    // to the table once the table shows.
    function takeKeyboard() {
        if (!table.visible) {
            pane.forceActiveFocus()
            return
        }
        table.takeKeyboard()
    }

    Connections {
        target: table
        function onVisibleChanged() {
            if (table.visible ? pane.Window.activeFocusItem === pane : table.activeFocus) pane.takeKeyboard()
        }
    }

    ThreadListModel {
        id: listModel
        objectName: "threadListModel"
        app: pane.model
        onSearchFocusRequested: header.focusSearch()
    }
    // Shown once everything is made, so a waiting focus request finds the field.
    Component.onCompleted: listModel.isShown = Qt.binding(() => pane.visible)

    Binding {
        target: pane.Window.window
        when: pane.visible && pane.Window.window !== null
        property: "title"
        value: pane.model.listTitle
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ListHeader {
            id: header
            Layout.fillWidth: true
            model: pane.model
            list: listModel
        }
        SplitTabs {
            Layout.fillWidth: true
            Layout.leftMargin: Units.l
            Layout.rightMargin: Units.l
            Layout.topMargin: Units.s
            visible: listModel.showsSplitTabs
            list: listModel
        }
        SearchHints {
            Layout.fillWidth: true
            Layout.topMargin: Units.l
            visible: listModel.showsHints
            list: listModel
        }
        Hairline {
            Layout.fillWidth: true
            Layout.topMargin: Units.s
        }
        ThreadTable {
            id: table
            objectName: "threadTable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !listModel.isEmpty
            table: listModel.table
        }
        Loader {
            objectName: "emptyList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: listModel.isEmpty
            active: listModel.isEmpty
            sourceComponent: listModel.emptyState.kind === "firstSync" ? firstSync : empty
        }
    }

    Component {
        id: firstSync
        FirstSyncState {
            title: listModel.emptyState.title
            detail: listModel.emptyState.detail
        }
    }
    Component {
        id: empty
        EmptyState {
            illustration: listModel.emptyState.illustration
            symbol: listModel.emptyState.symbol
            title: listModel.emptyState.title
            detail: listModel.emptyState.detail
            actionTitle: listModel.emptyState.actionTitle
            onAction: listModel.runEmptyStateAction()
        }
    }
}
