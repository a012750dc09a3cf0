import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The composer's row of actions, in order: Send, Later, Write, Attach,
// snippets, follow-up, the formatting controls, the last attachment error,
// the sender (full style without a choice of sender) and Discard. As it
// narrows the sender's line gives way first (it elides), then the
// formatting controls (row, menu, nothing); the rest always stays. The
// error stays while it has room for two lines; else the card shows it
// above the bar (`errorFits`).
RowLayout {
    id: bar

    required property ComposerViewModel composer
    // The narrowest the bar can be with everything that stays: the controls
    // and their gaps (the flexible space keeps its own when empty).
    readonly property real minimumWidth: send.implicitWidth + later.implicitWidth + write.implicitWidth
                                         + attach.implicitWidth + snippets.implicitWidth + followUp.implicitWidth
                                         + discard.implicitWidth + 7 * spacing
    readonly property bool errorFits: width >= minimumWidth + spacing + error.twoLineWidth
    // What is left for the formatting controls and their gap: they give way
    // before the error, and the sender's line before them.
    readonly property real formattingRoom: width - minimumWidth - spacing
                                           - (error.visible ? error.Layout.minimumWidth + spacing : 0)
    // What is left for the error beside the formatting controls' form.
    readonly property real errorRoom: width - minimumWidth - spacing
                                      - (formatting.form !== 2 ? formatting.implicitWidth + spacing : 0)
    // What is left for the sender's line and its gap once the rest has its
    // width; whole points, so an elided line never ends in half a letter.
    readonly property real fromRoom: Math.max(0, Math.floor(width - minimumWidth - spacing
        - (formatting.form !== 2 ? formatting.implicitWidth + spacing : 0)
        - (error.visible ? error.Layout.preferredWidth + spacing : 0)))

    objectName: "composerBottomBar"
    spacing: Units.s

    // Gives the Attach button the keyboard (the last attachment removed by
    // its key: the next file is one key away).
    function takeKeyboardAtAttach() { attach.forceActiveFocus(Qt.TabFocusReason) }

    SendButton {
        id: send
        onClicked: bar.composer.send()
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        onActivated: bar.composer.send()
    }
    LaterMenu {
        id: later
        composer: bar.composer
    }
    WriteToggle {
        id: write
        composer: bar.composer
    }
    IconButton {
        id: attach
        objectName: "attachButton"
        symbol: "paperclip"
        label: "Attach files"
        size: 28
        focusPolicy: Qt.TabFocus
        onClicked: bar.composer.chooseAttachments()
    }
    SnippetMenu {
        id: snippets
        composer: bar.composer
    }
    // The follow-up menu and, after it, the formatting controls, which give
    // way first when the bar is narrow: in the form the room left for them
    // allows, or not at all. Gone, they take their gap along (a row's
    // layout ignores a negative margin, so the gap is this row's own).
    RowLayout {
        spacing: formatting.form === 2 ? 0 : bar.spacing
        Layout.fillWidth: true
        Layout.maximumWidth: implicitWidth

        FollowUpMenu {
            id: followUp
            composer: bar.composer
        }
        FormattingBar {
            id: formatting
            objectName: "formattingBar"
            room: bar.formattingRoom
            // Never part of the bar's own minimum: the room decides its form.
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.preferredWidth: implicitWidth
            Layout.maximumWidth: implicitWidth
            Layout.preferredHeight: Units.controlHeight
            editor: bar.composer.editor
        }
    }
    ElidedText {
        id: error
        // Two lines of about half the text each, with room for the words
        // not to break evenly.
        readonly property real twoLineWidth: Math.min(implicitWidth, Math.ceil(implicitWidth / 2) + 32)
        objectName: "attachmentError"
        visible: bar.composer.attachmentError.length > 0 && bar.errorFits
        Layout.fillWidth: true
        Layout.minimumWidth: twoLineWidth
        Layout.preferredWidth: Math.max(twoLineWidth, Math.min(implicitWidth, bar.errorRoom))
        Layout.maximumWidth: Math.ceil(implicitWidth)
        // The bar's height, not the one line it measured at its widest: a
        // wrapped text elided to one line's height lost its second line.
        Layout.fillHeight: true
        verticalAlignment: Text.AlignVCenter
        text: bar.composer.attachmentError
        font: Typography.small
        color: Theme.danger
        wrapMode: Text.WordWrap
        lineHeightMode: Text.FixedHeight
        lineHeight: Typography.lineHeight(font)
        maximumLineCount: 2
    }
    Item {
        Layout.fillWidth: true
    }
    Text {
        id: fromLine
        objectName: "fromLine"
        // Left out when it has no room for a few letters besides the ellipsis.
        visible: bar.composer.fromLine.length > 0 && bar.fromRoom >= 40
        Layout.minimumWidth: 0
        Layout.preferredWidth: Math.min(Math.ceil(implicitWidth), bar.fromRoom)
        Layout.maximumWidth: Math.min(Math.ceil(implicitWidth), bar.fromRoom)
        text: bar.composer.fromLine
        textFormat: Text.PlainText
        font: Typography.small
        color: Theme.tertiaryText
        elide: Text.ElideMiddle
        maximumLineCount: 1
    }
    IconButton {
        id: discard
        objectName: "discardButton"
        symbol: "trash"
        label: "Discard message"
        size: 28
        focusPolicy: Qt.TabFocus
        onClicked: bar.composer.requestDiscard()
    }
}
