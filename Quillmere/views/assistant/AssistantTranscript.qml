import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The chat: every turn laid out at once (questions as bubbles, answers as
// answer views) in a column at most 760 points wide, with an invisible end
// row; turns out of view are laid out but not drawn. The pane's model says
// when to follow the end: gliding when turns come or go, at once as an
// answer streams; never when first shown. While it follows, the end stays
// in view as the rows lay out and grow; moving the chat by hand stops that.
Flickable {
    id: transcript

    required property AssistantPaneModel pane
    property AppModel app

    signal linkActivated(string link)

    // The turns are made once the pane has its width: made before, every
    // text of a long chat would be laid out at no width and then again.
    property bool sized: false
    onWidthChanged: if (width > 0) sized = true
    Component.onCompleted: if (width > 0) sized = true

    contentWidth: width
    contentHeight: column.height + 2 * 24
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    Controls.ScrollBar.vertical: Controls.ScrollBar {
        policy: Controls.ScrollBar.AsNeeded
        onPressedChanged: if (pressed) transcript.pane.userScrolled()
    }
    onMovementStarted: pane.userScrolled()

    readonly property real endY: Math.max(0, contentHeight - height)

    function followEnd(animated) {
        glide.stop()
        if (animated && !Motion.reduced) {
            glide.to = endY
            glide.start()
        } else {
            contentY = endY
        }
    }
    // The rows of a change take their heights after it (and an answer's
    // last parts after its last text): the end moves, and a glide aims again.
    onEndYChanged: {
        if (!pane.followsEnd) return
        if (glide.running) {
            glide.to = endY
            glide.restart()
        } else {
            contentY = endY
        }
    }

    NumberAnimation {
        id: glide
        target: transcript
        property: "contentY"
        duration: Motion.standardDuration
        easing.type: Easing.OutCubic
    }

    Connections {
        target: transcript.pane
        function onScrollRequested(animated) { transcript.followEnd(animated) }
    }

    Column {
        id: column
        objectName: "transcriptColumn"
        width: Math.min(760, transcript.width) - 80
        x: (transcript.width - width) / 2
        y: 24
        spacing: Units.xxxl

        Repeater {
            model: transcript.sized ? transcript.pane.transcript : null
            delegate: Loader {
                id: row
                required property string turnID
                required property bool isUser
                required property string text
                required property bool isLatest
                width: column.width
                sourceComponent: isUser ? bubble : answer
                // Only the turns in view are drawn: the software renderer
                // walks every drawn node whenever the chat scrolls, as it
                // does with each streamed line. A turn out of view keeps its
                // place and size (the row stays, its content is hidden).
                readonly property bool inView: y + column.y + height > transcript.contentY
                                               && y + column.y < transcript.contentY + transcript.height

                Component {
                    id: bubble
                    UserBubble {
                        visible: row.inView
                        text: row.text
                    }
                }
                Component {
                    id: answer
                    AnswerView {
                        visible: row.inView
                        app: transcript.app
                        turnID: row.turnID
                        isLatest: row.isLatest
                        onAsk: (question) => transcript.pane.ask(question)
                        onLinkActivated: (link) => transcript.linkActivated(link)
                    }
                }
            }
        }
        Item {
            objectName: "end"
            width: column.width
            height: 1
        }
    }
}
