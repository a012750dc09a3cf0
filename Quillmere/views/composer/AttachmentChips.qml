import QtQuick
import Quillmere

// The draft's attachments as a row of chips that scrolls sideways when it
// is longer than the card is wide; no scroll bar is shown.
Flickable {
    id: strip

    required property ComposerViewModel composer
    // The last chip went while its remove button had the keyboard.
    signal keyboardLeft()

    // Removes the attachment at `index`. From the keyboard, the keyboard
    // goes to the chip that takes its place, else to the one before; with
    // none left it leaves the strip (keyboardLeft).
    function removeAt(index, byKeyboard) {
        composer.removeAttachment(index)
        if (!byKeyboard) return
        Qt.callLater(() => {
            if (chips.count > 0) chips.itemAt(Math.min(index, chips.count - 1)).takeKeyboard()
            else strip.keyboardLeft()
        })
    }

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
            id: chips
            model: strip.composer.attachments
            delegate: AttachmentChip {
                required property var modelData
                required property int index
                chip: modelData
                onRemove: (byKeyboard) => strip.removeAt(index, byKeyboard)
            }
        }
    }
}
