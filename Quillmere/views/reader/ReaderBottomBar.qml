import QtQuick
import Quillmere

// The bar under the open conversation, over a fade of the pane's
// background: the docked reply, the triage bar or the reply bar.
Item {
    id: bar

    required property AppModel model
    required property ReaderModel reader
    // 40 points at each side, of which a docked composer takes up to 28
    // before its bar would be cut.
    readonly property real contentWidth: Math.max(0, Math.max(Math.min(760, width) - 80,
                                                              Math.min(width - 24, docked.cardMinimumWidth)))
    // The narrowest the pane can be for the docked composer at 40 points a side.
    readonly property real minimumWidth: docked.shown ? docked.cardMinimumWidth + 80 : 0
    // The least: the docked composer whole, its sides down to 12 points.
    readonly property real floorWidth: docked.shown ? docked.cardMinimumWidth + 24 : 0

    implicitHeight: content.height + 24 + 20

    // Clear at the top, solid from 0.35 of the height down, and by the top
    // of the content at the latest: over a tall docked card the text above
    // it fades out in full before the card's edge.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(Theme.textBackground.r, Theme.textBackground.g, Theme.textBackground.b, 0) }
            GradientStop { position: bar.height > 0 ? Math.min(0.35, content.y / bar.height) : 0.35; color: Theme.textBackground }
            GradientStop { position: 1; color: Theme.textBackground }
        }
    }

    Item {
        id: content
        x: (bar.width - width) / 2
        y: 24
        width: bar.contentWidth
        height: bar.reader.bottomBar === "docked" ? docked.implicitHeight
              : bar.reader.bottomBar === "triage" ? triage.implicitHeight : reply.implicitHeight

        PlainPointerButtonStyle {
            id: reply
            objectName: "replyBar"
            // The keyboard stays with the list: the reply takes it, and
            // gives it back there when it goes.
            focusPolicy: Qt.TabFocus
            width: parent.width
            visible: bar.reader.bottomBar === "reply"
            Accessible.name: bar.reader.replyAccessibleName
            onClicked: bar.reader.reply()
            contentItem: ReplyBarLabel { text: bar.reader.replyBarText }
        }
        // The composer of the reply, docked here, rises into place.
        ComposerSlot {
            id: docked
            readonly property bool shown: bar.reader.bottomBar === "docked"
            objectName: "dockedComposerSlot"
            width: parent.width
            visible: opacity > 0
            opacity: shown ? 1 : 0
            transform: Translate {
                y: docked.shown || Motion.reduced ? 0 : 12
                Behavior on y { NumberAnimation { duration: Motion.standardDuration } }
            }
            Behavior on opacity { NumberAnimation { duration: Motion.standardDuration } }
            model: bar.model
            style: "docked"
        }
        // The triage bar's place; it rises into place too.
        Item {
            id: triage
            readonly property bool shown: bar.reader.bottomBar === "triage"
            objectName: "triageBarSlot"
            width: parent.width
            visible: opacity > 0
            opacity: shown ? 1 : 0
            transform: Translate {
                y: triage.shown || Motion.reduced ? 0 : 8
                Behavior on y { NumberAnimation { duration: Motion.standardDuration } }
            }
            Behavior on opacity { NumberAnimation { duration: Motion.standardDuration } }
            implicitHeight: triageBar.implicitHeight

            TriageBar {
                id: triageBar
                width: parent.width
                model: bar.model
                onScreen: triage.shown
            }
        }
    }
}
