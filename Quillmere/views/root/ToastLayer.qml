import QtQuick
import Quillmere

// The model's toast at the bottom centre, 24 points above the edge. Each
// toast (by id) gets a view of its own that rises 8 points into place and
// sinks back when it leaves; with reduced motion it only fades. A view
// that has left is kept, without a toast, for a later one: a toast comes
// with every action (each key in triage), and setting a kept view's values
// costs far less than making the view again.
Item {
    // Not "layer": inside a view that would name the item's own layer
    // property, and the view's model would be the layer's (undefined).
    id: toasts

    required property AppModel model
    property var current: null
    // Views that have left, hidden.
    property var spare: []

    function present() {
        const toast = toasts.model.toast
        if (current && toast && current.toast && current.toast.id === toast.id) {
            current.toast = toast
            return
        }
        if (current) current.leave()
        current = toast ? take(toast) : null
    }
    function take(toast) {
        const view = spare.pop()
        if (!view) return holder.createObject(toasts, { toast: toast })
        view.enterWith(toast)
        return view
    }

    Component.onCompleted: present()
    Connections {
        target: toasts.model
        function onToastChanged() { toasts.present() }
    }

    Component {
        id: holder
        ToastView {
            id: view
            model: toasts.model
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height - height - 24 + shift
            property real shift: Motion.reduced ? 0 : 8
            opacity: 0
            Component.onCompleted: enter.start()

            function leave() {
                leaving = true
                enter.stop()
                exit.start()
            }
            // A kept view shows the next toast as a new one would.
            function enterWith(next) {
                exit.stop()
                toast = next
                leaving = false
                opacity = 0
                shift = Motion.reduced ? 0 : 8
                visible = true
                restartCountdown()
                enter.start()
            }
            function park() {
                visible = false
                toast = null
                restartCountdown()
                toasts.spare.push(view)
            }
            ParallelAnimation {
                id: enter
                NumberAnimation { target: view; property: "opacity"; to: 1; duration: Motion.standardDuration; easing.type: Easing.OutCubic }
                NumberAnimation { target: view; property: "shift"; to: 0; duration: Motion.standardDuration; easing.type: Easing.OutCubic }
            }
            SequentialAnimation {
                id: exit
                ParallelAnimation {
                    NumberAnimation { target: view; property: "opacity"; to: 0; duration: Motion.standardDuration; easing.type: Easing.InCubic }
                    NumberAnimation { target: view; property: "shift"; to: Motion.reduced ? 0 : 8; duration: Motion.standardDuration; easing.type: Easing.InCubic }
                }
                ScriptAction { script: view.park() }
            }
        }
    }
}
