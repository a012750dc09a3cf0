import QtQuick
import Quillmere

// The draft's attachments as a row of chips that scrolls sideways when it
// is longer than the card is wide; no scroll bar is shown.
Flickable {
    id: strip

    required property ComposerViewModel composer

    objectName: "attachmentChips"
    implicitHeight: row.implicitHeight
    contentWidth: row.implicitWidth
    contentHeight: row.implicitHeight
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: row
        leftPadding: Units.xl
        rightPadding: Units.xl
        bottomPadding: Units.l
        spacing: Units.s
        Repeater {
            model: strip.composer.attachments
            delegate: AttachmentChip {
                required property var modelData
                required property int index
                chip: modelData
                onRemove: strip.composer.removeAttachment(index)
            }
        }
    }
}
