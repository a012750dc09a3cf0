import QtQuick
import Quillmere
import QuillmereScreens

// The preview window's inside with a picture, fitted.
Item {
    width: 720
    height: 480
    MessageSample { id: sample }
    AttachmentPreview { id: preview; app: sample.app }
    AttachmentPreviewPane { anchors.fill: parent; preview: preview }
    Component.onCompleted: sample.preview("image")
}
