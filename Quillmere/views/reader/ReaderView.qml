import QtQuick
import QtQuick.Layouts
import Quillmere

// The reader: the detail column of the main window. Under its toolbar it
// shows the open conversation, or what stands in for one: the panel for
// several selected conversations, a composer filling the pane, the end of
// triage, Today or the empty state. Its model keeps the pane's own state
// (expansion, the summary) and decides what shows.
Rectangle {
    id: view

    required property AppModel model
    readonly property alias reader: reader
    readonly property alias toolbar: toolbarModel
    // Shown alone (triage): the title and subtitle its toolbar leads with.
    property string title
    property string subtitle
    // The narrowest the pane can be for the composer it shows, full or
    // docked, to keep its sides; 0 without one.
    readonly property real minimumWidth: Math.max(fullComposer.minimumWidth,
                                                  conversation.item ? conversation.item.minimumWidth : 0)
    // The least the pane can live with: its toolbar and its docked composer
    // whole.
    readonly property real floorWidth: Math.max(toolbar.minimumWidth,
                                                conversation.item ? conversation.item.floorWidth : 0)

    objectName: "readerView"
    color: Theme.textBackground

    // What the pane showed went with the keyboard in it (a Today row opened
    // its conversation, say): the host hands the keyboard on, or it would
    // stay on an empty slot where no key works.
    signal keyboardLeft()
    function slotClosed(slot) {
        if (slot.activeFocus) Qt.callLater(() => { if (slot.activeFocus) view.keyboardLeft() })
    }

    ReaderModel {
        id: reader
        app: view.model
    }
    ReaderToolbarModel {
        id: toolbarModel
        app: view.model
    }

    ReaderToolbar {
        id: toolbar
        width: parent.width
        toolbar: toolbarModel
        title: view.title
        subtitle: view.subtitle
    }
    Hairline {
        y: toolbar.height
        width: parent.width
    }

    Item {
        id: content
        objectName: "readerContent"
        y: toolbar.height + 1
        width: parent.width
        height: parent.height - y

        // Several conversations selected. This and the other panes a start
        // does not show come from their files: the window loads none of their
        // types until one shows.
        Loader {
            objectName: "bulkPanelSlot"
            onActiveChanged: if (!active) view.slotClosed(this)
            anchors.fill: parent
            active: reader.content === "bulk"
            Component.onCompleted: setSource("BulkPanel.qml", { model: view.model })
        }
        // A composer filling the pane.
        ComposerSlot {
            id: fullComposer
            objectName: "fullComposerSlot"
            anchors.fill: parent
            visible: reader.content === "composer"
            model: view.model
            style: "full"
        }
        Loader {
            id: conversation
            objectName: "conversationSlot"
            onActiveChanged: if (!active) view.slotClosed(this)
            anchors.fill: parent
            active: reader.content === "conversation"
            Component.onCompleted: setSource("ConversationView.qml", { model: view.model, reader: view.reader })
        }
        // The end of triage and the Today screen. Today draws nothing until
        // the first brief, which waits for the window's first frame: a start
        // makes it after that frame.
        Loader {
            objectName: "triageDoneSlot"
            onActiveChanged: if (!active) view.slotClosed(this)
            anchors.fill: parent
            active: reader.content === "triageDone"
            Component.onCompleted: setSource("TriageDoneView.qml", { model: view.model })
        }
        Loader {
            objectName: "todaySlot"
            onActiveChanged: if (!active) view.slotClosed(this)
            anchors.fill: parent
            active: reader.content === "today" && !view.model.holdsUnseenWork
            Component.onCompleted: setSource("TodayView.qml", { model: view.model })
        }
        ReaderEmptyState {
            anchors.fill: parent
            visible: reader.content === "empty"
            reader: view.reader
        }
    }
}
