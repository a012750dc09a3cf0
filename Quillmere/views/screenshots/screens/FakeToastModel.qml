import QtQml

// Stands in for the application model's toasts: the toast on screen, its
// action, and a toast held back until the action has run.
QtObject {
    property var toast: null
    property var toastAction: null
    property var deferredToast: null
    property int actionRuns: 0

    function runToastAction() {
        const action = toastAction
        toast = null
        toastAction = null
        if (action) action()
        if (deferredToast) {
            toast = deferredToast
            deferredToast = null
        }
    }
}
