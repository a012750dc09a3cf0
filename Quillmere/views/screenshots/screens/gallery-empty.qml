import QtQuick
import QtQuick.Layouts
import Quillmere

// Empty states: with an illustration, with a missing illustration (the
// symbol instead), and with only a symbol and a title.
Rectangle {
    color: Theme.textBackground
    width: 3 * 300 + 2
    height: 360

    Row {
        anchors.fill: parent
        EmptyState {
            objectName: "withIllustration"
            width: 300; height: parent.height
            illustration: "inbox-zero"
            symbol: "tray"
            title: "No one's waiting on you"
            detail: "Mail written by real people shows up here first. Everything automated goes to Updates."
            actionTitle: "Show all mail"
        }
        Hairline { vertical: true; height: parent.height }
        EmptyState {
            objectName: "missingIllustration"
            width: 300; height: parent.height
            illustration: "no-such-illustration"
            symbol: "tray"
            title: "Nothing matches this filter"
            actionTitle: "Show all mail"
        }
        Hairline { vertical: true; height: parent.height }
        EmptyState {
            objectName: "symbolOnly"
            width: 300; height: parent.height
            symbol: "newspaper"
            title: "No subscriptions yet"
        }
    }
}
