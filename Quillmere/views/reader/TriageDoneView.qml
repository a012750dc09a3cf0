import QtQuick
import Quillmere

// What the reader shows while triaging with nothing open: the end of the
// run once the list is empty, else a hint to keep going.
EmptyState {
    id: view

    required property AppModel model

    objectName: "triageDoneView"
    illustration: "inbox-zero"
    symbol: "tray"
    title: triage.doneTitle
    detail: triage.doneDetail
    actionTitle: "Done"
    onAction: triage.done()

    TriageModel {
        id: triage
        app: view.model
    }
}
