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
    // After a command from the palette the keyboard stays in the message
    // being written or in a field the command opened, and otherwise goes
    // to the list (RootModel): the palette gave it back to `before`, where
    // it was, which the command may have changed or taken away (the rows of
    // another folder's list).
    function keyboardAfterCommand(before) {
        const now = Window.activeFocusItem
        let inDraft = false
        for (let up = now; up && !inDraft; up = up.parent) inDraft = up.writesMessage === true
        const inField = now !== null && now.visible && now.readOnly === false
        if (!layout.keyboardStaysAfterCommand(inField, now !== before, inDraft)) takeKeyboard()
    }

    RootModel {
        id: layout
        app: root.model
        splitWidth: workspace.width
        detailMinimumWidth: workspace.item ? workspace.item.detailMinimumWidth : 0
        detailFloorWidth: workspace.item ? workspace.item.detailFloorWidth : 0
    }

    // The first-run wizard lives, with its setup flow, while it is shown.
    // From its file: a start with an account loads none of its types.
    Loader {
        objectName: "firstRun"
        anchors.fill: parent
        active: layout.showsOnboarding
        Component.onCompleted: setSource("../onboarding/OnboardingView.qml", { model: root.model })
        // "Open inbox" went with the keyboard on it: the list takes it, on
        // the next turn, once the workspace is made.
        onActiveChanged: if (!active && activeFocus) Qt.callLater(root.takeKeyboard)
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
        Connections {
            target: layout
            function onLayoutChanged() { if (layout.showsColumns) workspace.active = true }
        }
        // Its file, not an inline component: the welcome page loads none of its types.
        Component.onCompleted: {
            setSource("Workspace.qml", { model: root.model, layout: layout })
            if (layout.showsColumns) active = true
        }
        Connections {
            target: workspace.item
            function onSettingsRequested() { root.settingsRequested() }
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
        // Where the keyboard went back to as the palette closed, for the
        // command that runs next.
        property Item gaveBack: null
        Connections {
            target: root.model
            function onIsPaletteOpenChanged() {
                if (root.model.isPaletteOpen) {
                    paletteLayer.returnFocus = root.Window.activeFocusItem
                    paletteLoader.active = false
                    paletteLoader.active = true
                } else if (paletteLayer.returnFocus) {
                    paletteLayer.returnFocus.forceActiveFocus()
                    paletteLayer.gaveBack = paletteLayer.returnFocus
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
            // From its file: a start loads none of its types.
            Component.onCompleted: {
                setSource("../palette/CommandPalette.qml", { model: root.model })
                active = root.model.isPaletteOpen
            }
            Connections {
                target: paletteLoader.item
                function onSettingsRequested() { root.settingsRequested() }
                function onCommandRan() {
                    root.keyboardAfterCommand(paletteLayer.gaveBack)
                    paletteLayer.gaveBack = null
                }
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
