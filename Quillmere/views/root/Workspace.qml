import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The workspace's columns: the sidebar, the list and the reader (or the
// assistant or the subscriptions pane in the reader's place), with the
// conversation's assistant panel beside the reader. The root view loads it
// from this file the first time it shows, so that a first start, which opens
// on the welcome page, loads none of the types it is made of.
Item {
    id: columns

    required property AppModel model
    // The root view's layout: which columns show and how wide.
    required property RootModel layout
    // The sidebar asks for the settings window.
    signal settingsRequested()

    // The reader's composer keeps its room; beside the panel the reader
    // keeps its toolbar and docked reply whole. The root model makes
    // room for both, the panel included.
    readonly property real detailMinimumWidth: readerPane.item ? readerPane.item.minimumWidth : 0
    readonly property real detailFloorWidth: readerPane.item ? readerPane.item.floorWidth : 0
    // A pane that went with the keyboard in it leaves it to the list,
    // not to an empty slot where no key works; where no list shows, the
    // assistant's question field takes it.
    function keyboardToList() {
        if (listPane.visible) listPane.takeKeyboard()
        else if (assistantSlot.visible && assistantSlot.item) assistantSlot.item.focusField()
    }

    Controls.SplitView {
        id: split
        anchors.fill: parent
        orientation: Qt.Horizontal

        handle: Rectangle {
            implicitWidth: Units.hairline
            color: Theme.separator
            containmentMask: Item {
                x: -3
                width: 7
                height: parent ? parent.height : 0
            }
        }

        SidebarView {
            id: sidebar
            model: columns.model
            visible: columns.layout.sidebarShown && !columns.layout.sidebarFolded
            Controls.SplitView.minimumWidth: 200
            Controls.SplitView.preferredWidth: columns.layout.sidebarColumnWidth
            Controls.SplitView.maximumWidth: 320
            onSettingsRequested: columns.settingsRequested()
        }
        // The columns that can follow the sidebar each hold, first, the
        // place of its toggle (below).
        Item {
            id: listColumn
            visible: columns.layout.listShown
            Controls.SplitView.minimumWidth: 300
            Controls.SplitView.preferredWidth: columns.layout.listColumnWidth
            Controls.SplitView.maximumWidth: 560
            Item { id: listToggleSlot; z: 1 }
            ThreadListView {
                id: listPane
                objectName: "listPane"
                anchors.fill: parent
                model: columns.model
            }
        }
        // The assistant pane, made when it is shown.
        Loader {
            id: assistantSlot
            objectName: "assistantSlot"
            visible: columns.layout.detailName === "assistant"
            active: columns.layout.showsColumns && columns.layout.detailName === "assistant"
            Controls.SplitView.fillWidth: true
            // From its file: a start loads none of its types.
            Component.onCompleted: setSource("../assistant/AssistantView.qml", { model: columns.model })
            // Before the pane, which is made later.
            Item { id: assistantToggleSlot; z: 1 }
            // The pane goes with the keyboard in it: the list, back in
            // its place, takes it rather than leave it where no key works
            // (on the next turn, once the columns are laid out again).
            onActiveChanged: if (!active && activeFocus) Qt.callLater(() => { if (activeFocus) columns.keyboardToList() })
        }
        // The reader, made afresh each time the detail column comes back to it.
        Loader {
            id: readerPane
            objectName: "readerPane"
            visible: columns.layout.detailName === "reader"
            active: columns.layout.showsColumns && columns.layout.detailName === "reader"
            Controls.SplitView.fillWidth: true
            sourceComponent: ReaderView {
                model: columns.model
                onKeyboardLeft: columns.keyboardToList()
            }
        }
        // The subscriptions pane and the conversation's assistant panel
        // are made the first time they show, and then kept: a start that
        // shows neither makes neither, nor loads their types (they come
        // from their files).
        Item {
            visible: columns.layout.detailName === "subscriptions"
            Controls.SplitView.fillWidth: true
            Item { id: subscriptionsToggleSlot; z: 1 }
            Loader {
                anchors.fill: parent
                active: false
                onVisibleChanged: if (visible) active = true
                Component.onCompleted: {
                    setSource("../subscriptions/SubscriptionsView.qml", { objectName: "subscriptionsPane", model: columns.model })
                    if (visible) active = true
                }
            }
        }
        // Beside the reader while the model wants it and the window
        // has room for it. Opened by the user (its key or its button) it
        // takes the keyboard into its ask field, or what is typed next
        // would run the list's single keys; one already open when the
        // window came, or back once there is room again, leaves the
        // keyboard where it is. Gone with the keyboard in it (closed, or
        // out of room), it leaves it to the list.
        Loader {
            id: panelSlot
            visible: columns.layout.panelShown
            onVisibleChanged: {
                if (visible) active = true
                else if (activeFocus) Qt.callLater(() => { if (activeFocus) columns.keyboardToList() })
            }
            function takeKeyboard() { if (visible && item) item.takeKeyboard() }
            Connections {
                target: columns.layout
                // Once the columns have settled: a panel with no room has gone again.
                function onPanelOpenedByUser() { Qt.callLater(panelSlot.takeKeyboard) }
            }
            active: false
            Component.onCompleted: {
                setSource("../reader/ThreadAssistantPanel.qml", { model: columns.model })
                if (visible) active = true
            }
            Controls.SplitView.minimumWidth: 260
            Controls.SplitView.preferredWidth: columns.layout.panelColumnWidth
            Controls.SplitView.maximumWidth: 400
        }
    }

    // The split view's own control for the sidebar, over the head of
    // the column after the sidebar. It lives in that column, first, so
    // that Tab reaches it where it is seen: after the sidebar's
    // controls, before the column's own (the Tab chain follows the
    // order of the items, the drawing their z).
    IconButton {
        objectName: "sidebarToggle"
        parent: listColumn.visible ? listToggleSlot
              : assistantSlot.visible ? assistantToggleSlot : subscriptionsToggleSlot
        x: 8
        y: 8
        symbol: "sidebar.left"
        label: sidebar.visible ? "Hide Sidebar" : "Show Sidebar"
        size: 28
        focusPolicy: Qt.TabFocus
        onClicked: columns.layout.toggleSidebar()
    }
}
