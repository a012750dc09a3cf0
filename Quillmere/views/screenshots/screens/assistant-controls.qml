import QtQuick
import QtQuick.Layouts
import Quillmere

// The assistant's small controls: suggestion buttons (one hovered), the
// round Ask (enabled and not) and Stop buttons, follow-up chips and the
// working line.
Rectangle {
    color: Theme.textBackground
    width: 680
    height: column.implicitHeight + 48

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: Units.xxxl

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: Units.s
            rowSpacing: Units.s
            SuggestionButton { Layout.fillWidth: true; symbol: "sparkles"; text: "What's important today?" }
            SuggestionButton { Layout.fillWidth: true; symbol: "tray"; text: "Summarize my unread mail"; forceHover: true }
            SuggestionButton { Layout.fillWidth: true; symbol: "arrowshape.turn.up.left"; text: "What do I need to reply to?" }
            SuggestionButton { Layout.fillWidth: true; symbol: "key"; text: "Any sign-in codes or receipts?" }
            SuggestionButton { Layout.fillWidth: true; symbol: "newspaper"; text: "Digest of today's newsletters" }
            SuggestionButton { Layout.fillWidth: true; symbol: "hourglass"; text: "Who hasn't replied to me?" }
        }

        Row {
            spacing: Units.xl
            RoundButton { symbol: "arrow.up"; label: "Ask" }
            RoundButton { symbol: "arrow.up"; label: "Ask"; isEnabled: false }
            RoundButton { symbol: "stop.fill"; label: "Stop" }
        }

        FollowUps {
            Layout.fillWidth: true
            chips: [
                { id: "reply", symbol: "arrowshape.turn.up.left", text: "Reply to Priya" },
                { id: "digest", symbol: "newspaper", text: "Summarize the newsletters" },
                { id: "waiting", symbol: "hourglass", text: "Who hasn't replied to me?" }
            ]
        }
        FollowUps {
            Layout.fillWidth: true
            chips: [ { id: "urgent", symbol: "exclamationmark.circle", text: "Anything urgent?" } ]
        }
    }
}
