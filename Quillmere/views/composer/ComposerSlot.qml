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

    // What had the keyboard when the composer came. A composer that goes
    // while holding the keyboard (sent, closed, discarded) gives it back:
    // left alone it falls to the pane around the slot, where no key acts.
    property Item returnFocus: null
    onShowsChanged: {
        if (shows) {
            returnFocus = Window.activeFocusItem
            return
        }
        const focused = Window.activeFocusItem
        if (returnFocus && returnFocus.visible && (!focused || holds(focused) || holds(slot, focused)))
            returnFocus.forceActiveFocus()
        returnFocus = null
    }
    // Whether `inner` is `outer` or inside it (`outer` defaults to this slot).
    function holds(inner, outer) {
        const around = outer || slot
        for (let at = inner; at; at = at.parent)
            if (at === around) return true
        return false
    }
    // What its composer needs (ComposerView.minimumWidth); 0 while it shows none.
    readonly property real minimumWidth: view ? view.minimumWidth : 0
    readonly property real cardMinimumWidth: view ? view.cardMinimumWidth : 0

    Repeater {
        id: repeater
        // A new view for every new view model: another draft, fresh state.
        model: slot.shows ? [slot.host.composer] : []
        delegate: ComposerView {
            required property var modelData
            width: slot.width
            height: slot.style === "full" ? slot.height : implicitHeight
            composer: modelData
        }
    }
}
