import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The chat: one row per turn (questions as bubbles, answers as answer
// views) in a column at most 760 points wide, with an invisible end row.
// A turn is made when it first comes within a view's height of the view,
// and kept from then on; until then its row holds the place of the last
// made row of its kind, so a long chat opens without making the answers
// nobody looks at. Made turns out of view are not drawn. The pane's model
// says when to follow the end: gliding when turns come or go, at once as
// an answer streams; never when first shown. While it follows, the end
// stays in view as the rows are made and grow; moving the chat by hand
// stops that.
Flickable {
    id: transcript

    required property AssistantPaneModel pane
    property AppModel app

    signal linkActivated(string link)

    // The turns are made once the pane has its width: made before, every
    // text of a long chat would be laid out at no width and then again.
    // The height too: the places held for turns not made yet, and which
    // turns are near, follow from it.
    property bool sized: false
    onWidthChanged: if (width > 0 && height > 0) sized = true
    onHeightChanged: {
        if (width > 0 && height > 0) sized = true
        makeNearRows(false)
    }
    Component.onCompleted: if (width > 0 && height > 0) sized = true
    onContentYChanged: makeNearRows(false)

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

    // Makes the rows that came near the view. Called as the column places
    // the rows (`placing`) and as the chat moves, never from a binding:
    // making a row changes the heights the nearness is read from.
    property bool making: false
    function makeNearRows(placing) {
        if (making) return
        making = true
        for (let i = 0; i < turns.count; ++i) {
            const row = turns.itemAt(i)
            if (!row) continue
            if (placing) row.placed = true
            if (!row.placed) continue  // still at the column's top
            // Read here, not from a binding of the row's: this runs from
            // the change of the chat's place, before the rows' bindings
            // have seen it.
            const top = row.y + column.y
            if (top + row.height > contentY - height && top < contentY + 2 * height) row.made = true
        }
        making = false
    }
    // The places held for turns not made yet: the height of the last made
    // row of each kind (a first guess before any is made).
    property real questionPlace: height / 8
    property real answerPlace: height / 2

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
        // Every row starts at the column's top: which rows are near is known
        // only once the column has placed them.
        onPositioningComplete: transcript.makeNearRows(true)

        Repeater {
            id: turns
            model: transcript.sized ? transcript.pane.transcript : null
            delegate: Loader {
                id: row
                required property string turnID
                required property bool isUser
                required property string text
                required property bool isLatest
                width: column.width
                height: item ? item.implicitHeight : isUser ? transcript.questionPlace : transcript.answerPlace
                active: made
                sourceComponent: isUser ? bubble : answer
                readonly property real placeY: y + column.y
                // Made once it comes within a view's height of the view
                // (makeNearRows); placed once the column has given it its place.
                property bool made: false
                property bool placed: false
                // Only the turns in view are drawn: the software renderer
                // walks every drawn node whenever the chat scrolls, as it
                // does with each streamed line.
                readonly property bool inView: placeY + height > transcript.contentY
                                               && placeY < transcript.contentY + transcript.height
                // A row above the view that changes height (made as the
                // user scrolls up) moves what is in view by as much; the
                // chat moves with it so the view stays on the same lines.
                property real laidHeight: height
                onHeightChanged: {
                    const grown = height - laidHeight
                    laidHeight = height
                    if (item) {
                        if (isUser) transcript.questionPlace = height
                        else transcript.answerPlace = height
                    }
                    if (placed && !transcript.pane.followsEnd && placeY + height - grown <= transcript.contentY)
                        transcript.contentY += grown
                }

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
