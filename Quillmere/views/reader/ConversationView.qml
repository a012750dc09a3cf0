import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The open conversation: a column at most 760 points wide, centred, of the
// header, the summary card, the follow-up banner, the sign-in code card and
// one row per message, scrolling under the bar at the bottom. Only the
// rows on screen are made.
Item {
    id: view

    required property AppModel model
    required property ReaderModel reader
    // The column's content: 40 points in from each side of its 760.
    readonly property real columnWidth: Math.max(0, Math.min(760, width) - 80)
    readonly property real columnX: Math.max(40, (width - columnWidth) / 2)
    // What the docked composer needs, while there is one.
    readonly property real minimumWidth: bottomBar.minimumWidth
    readonly property real floorWidth: bottomBar.floorWidth

    objectName: "conversationView"

    ListView {
        id: list
        objectName: "conversationColumn"
        anchors.fill: parent
        model: view.reader.messages
        bottomMargin: bottomBar.height
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: false
        // No rows are made ahead below the fold: an opening makes its rows
        // at once, before its first frame, and each is made as it scrolls
        // in. (The rows under the bottom bar count as on screen, so the one
        // that Tab reaches next is there.)
        cacheBuffer: 0
        clip: true
        // Until the reader scrolls, the column stays at its top while the
        // header grows: the summary, the banner and the code card can arrive
        // after the rows, and a list view keeps its position instead.
        property bool followsTop: true
        onMovementStarted: followsTop = false
        function keepTop() { if (followsTop) positionViewAtBeginning() }
        Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AsNeeded }
        // The wheel moves it alike over every part of a message.
        WheelScroll { target: list }

        header: Item {
            width: list.width
            implicitHeight: head.implicitHeight + 32
            // Later, not inside the height's own change: positioning lays the
            // header out again, and a change of its height met while that height
            // is still being set is dropped, leaving the header over the rows.
            onHeightChanged: Qt.callLater(list.keepTop)

            ColumnLayout {
                id: head
                x: view.columnX
                y: 32
                width: view.columnWidth
                spacing: 0

                ThreadHeader {
                    Layout.fillWidth: true
                    Layout.bottomMargin: Units.xxxl
                    reader: view.reader
                }
                SummaryCard {
                    objectName: "readerSummary"
                    Layout.fillWidth: true
                    Layout.bottomMargin: Units.xxxl
                    visible: view.reader.showsSummary
                    text: view.reader.summaryText
                    error: view.reader.summaryError
                    isWorking: view.reader.isSummarizing
                    engine: view.reader.summaryEngine
                    onClose: view.reader.resetSummary()
                }
                FollowUpBanner {
                    Layout.fillWidth: true
                    Layout.bottomMargin: Units.xxxl
                    visible: view.reader.hasFollowUp
                    text: view.reader.followUpText
                    symbol: view.reader.followUpSymbol
                    onCancel: view.reader.cancelFollowUp()
                }
                // A new conversation or code gets a card of its own, not yet copied.
                Repeater {
                    model: view.reader.hasCode ? [view.reader.codeKey] : []
                    SignInCodeCard {
                        Layout.fillWidth: true
                        Layout.bottomMargin: Units.xxxl
                        app: view.model
                        code: view.reader.code
                        sent: view.reader.codeSent
                    }
                }
                ReaderLoadingPlaceholder {
                    Layout.fillWidth: true
                    visible: !view.reader.hasMessages
                }
            }
        }

        delegate: Item {
            id: entry
            required property bool isExpanded
            required property bool isFirst
            required property var rowID
            required property int index

            width: list.width
            implicitHeight: rowColumn.implicitHeight
            // Made as the column scrolls back up, it still comes before the
            // rows below it for Shift+Tab.
            Component.onCompleted: TabOrder.placeRow(entry, index)

            Column {
                id: rowColumn
                x: view.columnX
                width: view.columnWidth
                Hairline {
                    width: parent.width
                    visible: !entry.isFirst
                }
                MessageView {
                    width: parent.width
                    model: view.model
                    messageID: entry.rowID
                    isExpanded: entry.isExpanded
                    indent: 48
                    onToggle: view.reader.toggle(entry.rowID)
                }
            }
        }

        footer: Item { width: list.width; height: 20 }
    }

    Connections {
        target: view.model
        function onSelectedThreadIDChanged() {
            list.followsTop = true
            list.positionViewAtBeginning()
        }
    }

    ReaderBottomBar {
        id: bottomBar
        objectName: "readerBottomBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        model: view.model
        reader: view.reader
    }
}
