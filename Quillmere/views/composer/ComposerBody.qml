import QtQuick
import Quillmere

// Where the message is written: the rich-text editor, its placeholder while
// the body is empty, and the outline and badge that mark text the AI
// writer wrote. At least 220 points tall in the full style (it takes what
// the card leaves), where in a short window it gives way first, down to
// three lines (`floorHeight`), so the bar stays in view; 120 to 260 docked.
Item {
    id: area

    required property ComposerViewModel composer
    readonly property real minimumHeight: composer.isFull ? 220 : 120
    readonly property real floorHeight: composer.isFull ? 3 * Typography.lineHeight(editor.textArea.font) + 2 * editor.textArea.padding : minimumHeight
    readonly property real maximumHeight: composer.isFull ? Infinity : 260
    readonly property alias editor: editor

    objectName: "composerBody"
    implicitHeight: Math.min(maximumHeight, Math.max(minimumHeight, editor.contentHeight))

    MessageEditor {
        id: editor
        anchors.fill: parent
        controller: area.composer.editor
        focusOnAppear: area.composer.to.length > 0 && area.composer.focus === ""
        fontSize: 15
        rich: true
        // The badge sits in the top corner over the text: the lines wrap
        // before it while it shows.
        endInset: badge.shown ? badge.width + badge.anchors.rightMargin + Units.s - 14 : 0
    }

    // A snippet goes in where the cursor is, with the editor in front.
    Connections {
        target: area.composer
        function onBodyFocusRequested() { editor.textArea.forceActiveFocus() }
    }

    Text {
        objectName: "bodyPlaceholder"
        visible: area.composer.showsBodyPlaceholder
        x: 19
        y: 14
        text: area.composer.bodyPlaceholder
        textFormat: Text.PlainText
        font: Typography.body
        color: Theme.placeholder
        Accessible.ignored: true
    }

    AIGlow {
        anchors.fill: parent
        anchors.margins: Units.xs
        shown: area.composer.showsAIText
    }
    AIBadge {
        id: badge
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 14
        anchors.rightMargin: Units.xl
        shown: area.composer.showsAIText
        writing: area.composer.isWriting
    }
}
