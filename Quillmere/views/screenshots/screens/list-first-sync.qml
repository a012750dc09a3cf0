import QtQuick
import QtQuick.Layouts
import Quillmere

// The list pane of an empty inbox while the first synchronisation runs, at
// the list's default width: the header and split tabs above the state.
Rectangle {
    color: Theme.textBackground
    width: 384
    height: 560

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Text {
            Layout.leftMargin: 48
            Layout.preferredHeight: 44
            verticalAlignment: Text.AlignVCenter
            text: "Inbox"
            font: Typography.headline
            color: Theme.primaryText
        }
        RowLayout {
            Layout.leftMargin: Units.l
            Layout.topMargin: Units.s
            spacing: Units.xxxs
            SplitTab { title: "People"; isSelected: true }
            SplitTab { title: "Updates" }
            SplitTab { title: "All" }
        }
        Hairline {
            Layout.fillWidth: true
            Layout.topMargin: Units.s
        }
        FirstSyncState {
            Layout.fillWidth: true
            Layout.fillHeight: true
            title: "Getting your mail\u2026"
            detail: "The first time takes a minute. After that, it's instant."
        }
    }
}
