import QtQuick
import Quillmere

// A place that shows the open draft's composer in one style: the detail
// column shows it full, the conversation docks it. The host decides which
// place shows it; both places share its view model, so a composer that
// moves keeps what was typed.
Item {
    id: slot

    required property AppModel model
    // "full" or "docked".
    property string style: "full"
    readonly property ComposerHost host: Composers.host(model)
    readonly property bool shows: host !== null && host.composer !== null && host.style === style
    readonly property Item view: repeater.count > 0 ? repeater.itemAt(0) : null

    implicitHeight: view ? view.implicitHeight : 0
    // What its composer needs (ComposerView.minimumWidth); 0 while it shows none.
    readonly property real minimumWidth: view ? view.minimumWidth : 0
    readonly property real cardMinimumWidth: view ? view.cardMinimumWidth : 0

    // The view comes from its file with the first composer the slot shows:
    // a window that shows none loads none of the composer's types.
    property Component viewComponent: null
    function loadView() {
        if (shows && viewComponent === null) viewComponent = Qt.createComponent("ComposerSlotView.qml")
    }
    onShowsChanged: loadView()
    Component.onCompleted: loadView()

    Repeater {
        id: repeater
        // A new view for every new view model: another draft, fresh state.
        model: slot.shows ? [slot.host.composer] : []
        delegate: slot.viewComponent
        // A composer closed while it has the keyboard gives it back to what
        // had it before: left alone it would fall to the pane around, where
        // no key works. (A composer moving to the other place takes it there.)
        onItemRemoved: (index, item) => {
            if (!item.activeFocus || slot.host.composer !== null) return
            const back = item.returnFocus
            if (back) Qt.callLater(() => { if (back && back.visible) back.forceActiveFocus() })
        }
    }
}
