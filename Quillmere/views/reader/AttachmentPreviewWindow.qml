import QtQuick
import QtQuick.Window
import Quillmere

// The preview of an attachment, in a window of its own: a picture or text.
// Shown while the application model has a file to preview; closing it
// forgets the file. "Open" hands the file to its default application.
Window {
    id: window

    property AppModel model
    readonly property alias preview: preview

    objectName: "attachmentPreviewWindow"
    title: preview.title
    width: 720
    height: 560
    minimumWidth: 320
    minimumHeight: 240
    color: Theme.textBackground
    visible: preview.isShown
    // It takes the keyboard when it shows, so Escape and Space close it.
    onVisibleChanged: if (visible) requestActivate()
    onClosing: preview.close()

    AttachmentPreview {
        id: preview
        app: window.model
    }

    Shortcut {
        sequences: [StandardKey.Cancel, "Space"]
        onActivated: preview.close()
    }

    AttachmentPreviewPane {
        anchors.fill: parent
        preview: preview
    }
}
