import QtQuick
import QtQuick.Layouts
import Quillmere

// Toasts with and without an action, a long message cut after two lines,
// and a ring part-way through its countdown.
Rectangle {
    id: screen
    color: Theme.textBackground
    width: 600
    height: column.implicitHeight + 64

    function prepare() {
        halfway.remaining = 0.4
    }

    FakeToastModel { id: fake }

    ColumnLayout {
        id: column
        x: 40
        y: 32
        spacing: 36

        ToastView {
            objectName: "plainToast"
            model: fake
            paused: true
            toast: ({ id: "1", message: "Code copied", symbol: "doc.on.doc.fill", tone: 0, actionTitle: "", duration: 6 })
        }
        ToastView {
            objectName: "undoToast"
            model: fake
            paused: true
            toast: ({ id: "2", message: "Archived", symbol: "archivebox.fill", tone: 2, actionTitle: "Undo", duration: 6 })
        }
        ToastView {
            id: halfway
            model: fake
            paused: true
            toast: ({ id: "3", message: "Moved to Trash", symbol: "trash.fill", tone: 4, actionTitle: "Undo", duration: 6 })
        }
        ToastView {
            objectName: "longToast"
            model: fake
            paused: true
            toast: ({ id: "4", message: "Archived 128 messages from The Weekly Newsletter of Very Long Names and Other Things That Go On, and moved the rest of the conversation along with them", symbol: "archivebox.fill", tone: 2, actionTitle: "Undo", duration: 6 })
        }
    }
}
