import QtQuick
import QtQuick.Layouts
import Quillmere

// What the reader shows with nothing to read: the mark, a title and, over a
// non-empty list, the unread count and the keys that move, open and ask.
Item {
    id: empty

    required property ReaderModel reader

    objectName: "readerEmptyState"

    ColumnLayout {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -20
        spacing: 0

        AppMark {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: Units.xxl
            size: 64
        }
        Text {
            objectName: "emptyTitle"
            Layout.alignment: Qt.AlignHCenter
            text: empty.reader.emptyTitle
            textFormat: Text.PlainText
            font: Typography.title3
            color: Theme.secondaryText
        }
        Text {
            objectName: "emptyUnreadLine"
            visible: empty.reader.showsEmptyDetails
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Units.xxs
            text: empty.reader.unreadLine
            textFormat: Text.PlainText
            font: Typography.small
            color: Theme.tertiaryText
        }
        Row {
            objectName: "emptyHints"
            visible: empty.reader.showsEmptyDetails
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Units.xxl
            spacing: Units.xxl
            KeyHint { keys: ["J", "K"]; label: "Move" }
            KeyHint { keys: ["\u21A9"]; label: "Open" }
            KeyHint { keys: ["Ctrl", "J"]; label: "Ask" }
        }
    }
}
