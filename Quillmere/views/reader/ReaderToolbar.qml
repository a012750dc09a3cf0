import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The reader's toolbar over the open conversation: Reply (with Reply All and
// Forward), Archive or Move to Inbox, Delete, the folder menu and Snooze;
// then the assistant and More. Empty while nothing is open or a composer
// fills the reader. It binds no keys: its help names the keys that do.
// A reader shown alone (triage) puts its title and subtitle at its start,
// in the same band.
Controls.ToolBar {
    id: bar

    required property ReaderToolbarModel toolbar
    property string title
    property string subtitle
    // The narrowest it can be with every button whole.
    readonly property real minimumWidth: row.implicitWidth + leftPadding + rightPadding

    objectName: "readerToolbar"
    implicitHeight: 44
    leftPadding: Units.l
    rightPadding: Units.l
    background: Rectangle { color: Theme.textBackground }

    ColumnLayout {
        id: heading
        objectName: "readerTitle"
        anchors.left: parent.left
        anchors.leftMargin: Units.xxs
        anchors.verticalCenter: parent.verticalCenter
        visible: bar.title.length > 0
        spacing: 0
        Text {
            text: bar.title
            textFormat: Text.PlainText
            font: Typography.headline
            color: Theme.primaryText
        }
        Text {
            objectName: "readerSubtitle"
            text: bar.subtitle
            textFormat: Text.PlainText
            font: Typography.caption2
            color: Theme.secondaryText
        }
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: heading.visible ? heading.implicitWidth + 4 + 20 : 0
        spacing: 0
        visible: bar.toolbar.hasItems

        ToolbarButton {
            objectName: "replyButton"
            toolbar: bar.toolbar
            symbol: "arrowshape.turn.up.left"
            title: "Reply"
            help: bar.toolbar.replyHelp
            splitEntries: bar.toolbar.replyMenu
            onClicked: bar.toolbar.reply()
        }
        Item { implicitWidth: 16 }
        Row {
            spacing: Units.xxxs
            ToolbarButton {
                objectName: "archiveButton"
                toolbar: bar.toolbar
                symbol: bar.toolbar.archiveSymbol
                title: bar.toolbar.archiveTitle
                help: bar.toolbar.archiveHelp
                onClicked: bar.toolbar.archive()
            }
            ToolbarButton {
                objectName: "deleteButton"
                toolbar: bar.toolbar
                symbol: "trash"
                title: "Delete"
                help: bar.toolbar.deleteHelp
                onClicked: bar.toolbar.moveToTrash()
            }
            ToolbarButton {
                objectName: "folderMenuButton"
                toolbar: bar.toolbar
                symbol: bar.toolbar.folderSymbol
                title: bar.toolbar.folderTitle
                help: bar.toolbar.folderHelp
                entries: bar.toolbar.folderMenu
            }
            ToolbarButton {
                objectName: "snoozeMenuButton"
                toolbar: bar.toolbar
                symbol: "clock"
                title: "Snooze"
                help: bar.toolbar.snoozeHelp
                entries: bar.toolbar.snoozeMenu
            }
        }
        Item { Layout.fillWidth: true }
        Row {
            spacing: Units.xxxs
            ToolbarButton {
                objectName: "assistantButton"
                toolbar: bar.toolbar
                symbol: "sparkles"
                filled: bar.toolbar.assistantShown
                title: "Ask About This Email"
                help: bar.toolbar.assistantHelp
                onClicked: bar.toolbar.toggleAssistant()
            }
            ToolbarButton {
                objectName: "moreMenuButton"
                toolbar: bar.toolbar
                symbol: "ellipsis"
                title: "More"
                help: bar.toolbar.moreHelp
                entries: bar.toolbar.moreMenu
            }
        }
    }
}
