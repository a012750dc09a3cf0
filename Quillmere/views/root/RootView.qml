import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The main window's content: onboarding before the first account, else the
// workspace: sidebar, list and reader (or sidebar and the assistant or
// subscriptions pane) side by side, or the reader alone while triaging;
// the toast and the palette over everything; the add-account and folder
// sheets. The root model decides what shows.
Item {
    id: root

    required property AppModel model
    // What this view lays out; the menu bar reads whether the sidebar is on
    // screen from it.
    readonly property RootModel layoutModel: layout
    // The sidebar asks for the settings window.
    signal settingsRequested()

    objectName: "rootView"

    // The toast's key, shown on its button, works wherever the keyboard is
    // (a message body, an attachment, a toolbar button) when nothing there
    // took it; fields type it.
    Keys.onPressed: (event) => { event.accepted = root.model.runToastActionForKey(event.text, event.modifiers) }
    // An Escape that nothing took (a message body, a button, an empty search
    // field, a pane that closed with the keyboard in it) hands the keyboard
    // back to the list, where its keys work.
    Keys.onEscapePressed: (event) => {
        event.accepted = layout.showsColumns && workspace.item !== null
        if (event.accepted) workspace.item.keyboardToList()
    }
    // The keyboard to the list where it shows, else to this view, whose
    // Escape brings it there.
    function takeKeyboard() {
        if (layout.showsColumns && workspace.item !== null) workspace.item.keyboardToList()
        if (Window.activeFocusItem === null || Window.activeFocusItem === Window.contentItem) forceActiveFocus()
    }

    RootModel {
        id: layout
        app: root.model
        splitWidth: workspace.width
        detailMinimumWidth: workspace.item ? workspace.item.detailMinimumWidth : 0
        detailFloorWidth: workspace.item ? workspace.item.detailFloorWidth : 0
    }

    // The first-run wizard lives, with its setup flow, while it is shown.
    Loader {
        objectName: "firstRun"
        anchors.fill: parent
        active: layout.showsOnboarding
        sourceComponent: OnboardingView {
            model: root.model
        }
    }

    // Triage: the reader alone, its toolbar led by the title and what is left.
    Item {
        objectName: "triage"
        anchors.fill: parent
        visible: opacity > 0
        opacity: layout.showsTriage ? 1 : 0
        Behavior on opacity {
            enabled: !Motion.reduced
            NumberAnimation { duration: Motion.settleDuration; easing.type: Easing.OutCubic }
        }
        // The reader, made afresh whenever triage shows it.
        Loader {
            objectName: "triageReader"
            anchors.fill: parent
            active: layout.showsTriage
            sourceComponent: ReaderView {
                model: root.model
                title: "Triage"
                subtitle: layout.triageSubtitle
            }
        }
    }

    // The workspace, made the first time it shows: a first start opens on
    // the welcome page without building it. Once made it stays, hidden
    // while triage or onboarding covers it.
    Loader {
        id: workspace
        objectName: "workspace"
        anchors.fill: parent
        visible: layout.showsColumns
        active: false
        // The list's own focus reaches the window through it.
        focus: true
        Component.onCompleted: if (layout.showsColumns) active = true
        Connections {
            target: layout
            function onLayoutChanged() { if (layout.showsColumns) workspace.active = true }
        }
        sourceComponent: Item {
            id: columns
            // The reader's composer keeps its room; beside the panel the reader
            // keeps its toolbar and docked reply whole. The root model makes
            // room for both, the panel included.
            readonly property real detailMinimumWidth: readerPane.item ? readerPane.item.minimumWidth : 0
            readonly property real detailFloorWidth: readerPane.item ? readerPane.item.floorWidth : 0
            // A pane that went with the keyboard in it leaves it to the list,
            // not to an empty slot where no key works.
            function keyboardToList() { if (listPane.visible) listPane.takeKeyboard() }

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
                    model: root.model
                    visible: layout.sidebarShown && !layout.sidebarFolded
                    Controls.SplitView.minimumWidth: 200
                    Controls.SplitView.preferredWidth: layout.sidebarColumnWidth
                    Controls.SplitView.maximumWidth: 320
                    onSettingsRequested: root.settingsRequested()
                }
                // The columns that can follow the sidebar each hold, first, the
                // place of its toggle (below).
                Item {
                    id: listColumn
                    visible: layout.listShown
                    Controls.SplitView.minimumWidth: 300
                    Controls.SplitView.preferredWidth: layout.listColumnWidth
                    Controls.SplitView.maximumWidth: 560
                    Item { id: listToggleSlot; z: 1 }
                    ThreadListView {
                        id: listPane
                        objectName: "listPane"
                        anchors.fill: parent
                        model: root.model
                    }
                }
                // The assistant pane, made when it is shown.
                Loader {
                    id: assistantSlot
                    objectName: "assistantSlot"
                    visible: layout.detailName === "assistant"
                    active: layout.showsColumns && layout.detailName === "assistant"
                    Controls.SplitView.fillWidth: true
                    sourceComponent: AssistantView { model: root.model }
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
                    visible: layout.detailName === "reader"
                    active: layout.showsColumns && layout.detailName === "reader"
                    Controls.SplitView.fillWidth: true
                    sourceComponent: ReaderView {
                        model: root.model
                        onKeyboardLeft: columns.keyboardToList()
                    }
                }
                Item {
                    visible: layout.detailName === "subscriptions"
                    Controls.SplitView.fillWidth: true
                    Item { id: subscriptionsToggleSlot; z: 1 }
                    SubscriptionsView {
                        objectName: "subscriptionsPane"
                        anchors.fill: parent
                        model: root.model
                    }
                }
                // Beside the reader while the model wants it and the window
                // has room for it.
                ThreadAssistantPanel {
                    id: threadAssistant
                    model: root.model
                    visible: layout.panelShown
                    Controls.SplitView.minimumWidth: 260
                    Controls.SplitView.preferredWidth: layout.panelColumnWidth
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
                onClicked: layout.toggleSidebar()
            }
        }
    }

    ToastLayer {
        anchors.fill: parent
        model: root.model
    }

    // The command palette over everything while the model wants it, fading
    // in and out; a fresh one at every opening.
    Item {
        id: paletteLayer
        objectName: "paletteLayer"
        anchors.fill: parent
        visible: opacity > 0
        opacity: root.model.isPaletteOpen ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Motion.quickDuration } }
        // What had the keyboard before the palette took it; it gets it back
        // when the palette closes, before a command runs.
        property Item returnFocus: null
        Connections {
            target: root.model
            function onIsPaletteOpenChanged() {
                if (root.model.isPaletteOpen) {
                    paletteLayer.returnFocus = root.Window.activeFocusItem
                    paletteLoader.active = false
                    paletteLoader.active = true
                } else if (paletteLayer.returnFocus) {
                    paletteLayer.returnFocus.forceActiveFocus()
                    paletteLayer.returnFocus = null
                }
            }
        }
        Loader {
            id: paletteLoader
            anchors.fill: parent
            active: false
            // Gone once faded out; the keyboard goes back where it was.
            readonly property bool faded: !root.model.isPaletteOpen && paletteLayer.opacity === 0
            onFadedChanged: if (faded) active = false
            Component.onCompleted: active = root.model.isPaletteOpen
            sourceComponent: CommandPalette {
                model: root.model
                onSettingsRequested: root.settingsRequested()
            }
        }
    }

    AddAccountSheet {
        objectName: "addAccountSheet"
        model: root.model
        transientParent: root.Window.window
        onDismissed: layout.dismissAddAccount()
    }

    Controls.Dialog {
        id: folderSheet
        objectName: "folderSheet"
        parent: Controls.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Controls.Popup.NoAutoClose
        visible: layout.showsFolderSheet
        padding: Units.xxxl
        background: SheetBackground {}
        onOpened: if (sheetLoader.item) sheetLoader.item.focusName()
        contentItem: Loader {
            id: sheetLoader
            // A fresh sheet for every request.
            active: layout.showsFolderSheet
            // The dialog can open before its sheet is made: the name field
            // takes the keyboard when the later of the two comes.
            onLoaded: if (folderSheet.opened) item.focusName()
            sourceComponent: FolderSheetView {
                sheet: FolderSheetModel { app: root.model }
            }
        }
    }
}
