import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The chat history: a search field, the stored chats under their day
// headings (or why there are none), and New Chat and Clear History… below.
// What it lists is decided by HistoryPanelModel; a new panel starts with
// an empty search.
Item {
    id: panel

    property AppModel app
    // The screens hand in a model of their own.
    property HistoryPanelModel history: ownHistory
    // Which row draws as hovered, by chat id (the screenshots).
    property string forceHoverID
    // The clear confirmation is up: the popover around the panel stays.
    readonly property bool isConfirming: clearDialog.visible

    implicitWidth: 340
    implicitHeight: 440

    function focusSearch() { search.forceActiveFocus() }

    HistoryPanelModel {
        id: ownHistory
        app: panel.app
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            Layout.leftMargin: Units.l
            Layout.rightMargin: Units.l
            spacing: Units.s
            Icon {
                name: "magnifyingglass"
                size: Units.iconS
                color: Theme.tertiaryText
            }
            Controls.TextField {
                id: search
                objectName: "historySearch"
                Layout.fillWidth: true
                placeholderText: "Search chats"
                placeholderTextColor: Theme.placeholder
                font: Typography.text
                color: Theme.primaryText
                selectionColor: Theme.accentFill
                selectedTextColor: Theme.primaryText
                background: null
                padding: 0
                text: panel.history.query
                onTextEdited: panel.history.query = text
            }
        }
        Hairline { Layout.fillWidth: true }

        ListView {
            id: list
            objectName: "historyList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !panel.history.isEmpty
            clip: true
            model: panel.history.rows
            spacing: Units.xxxs
            leftMargin: Units.xs
            rightMargin: Units.xs
            bottomMargin: Units.s
            boundsBehavior: Flickable.StopAtBounds
            Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AsNeeded }

            delegate: Item {
                id: entry
                required property var model
                required property int index
                readonly property bool isHeader: model.kind === "header"
                width: list.width - list.leftMargin - list.rightMargin
                height: isHeader ? heading.implicitHeight + 14 : 32
                // Made as the list scrolls back up, it still comes before
                // the rows below it for Shift+Tab.
                Component.onCompleted: TabOrder.placeRow(entry, index)

                SectionLabel {
                    id: heading
                    visible: entry.isHeader
                    x: 8
                    y: 12
                    text: entry.isHeader ? entry.model.title : ""
                }
                HistoryRow {
                    visible: !entry.isHeader
                    anchors.fill: parent
                    title: entry.isHeader ? "" : entry.model.title
                    date: entry.isHeader ? "" : entry.model.date
                    isCurrent: !entry.isHeader && entry.model.isCurrent
                    canDelete: true
                    forceHover: !entry.isHeader && panel.forceHoverID === entry.model.id
                    onClicked: panel.history.open(entry.model.id)
                    onDeleteRequested: panel.history.remove(entry.model.id)
                }
            }
        }

        ColumnLayout {
            objectName: "historyEmpty"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: Units.xxxl
            visible: panel.history.isEmpty
            spacing: Units.s
            Item { Layout.fillHeight: true }
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "clock.arrow.circlepath"
                size: Units.iconXxl
                color: Theme.tertiaryText
            }
            Text {
                objectName: "historyEmptyTitle"
                // Fills the width, so the column keeps it without the line below.
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: panel.history.emptyTitle
                textFormat: Text.PlainText
                font: Typography.label
                color: Theme.secondaryText
            }
            Text {
                Layout.fillWidth: true
                visible: text.length > 0
                text: panel.history.emptyDetail
                textFormat: Text.PlainText
                font: Typography.small
                color: Theme.tertiaryText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: Typography.lineHeight(font)
            }
            Item { Layout.fillHeight: true }
        }

        Hairline { Layout.fillWidth: true }

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            Layout.leftMargin: Units.xs
            Layout.rightMargin: Units.xs
            spacing: 0
            GhostButtonStyle {
                id: newChat
                objectName: "historyNewChat"
                size: ButtonSize.Small
                color: Theme.secondaryText
                text: "New Chat"
                onClicked: panel.history.newChat()
                contentItem: Row {
                    spacing: 5
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "square.and.pencil"
                        size: Units.iconXs
                        color: newChat.hovering ? Theme.primaryText : newChat.color
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: newChat.text
                        textFormat: Text.PlainText
                        font: newChat.font
                        color: newChat.hovering ? Theme.primaryText : newChat.color
                    }
                }
            }
            Item { Layout.fillWidth: true }
            GhostButtonStyle {
                objectName: "historyClear"
                visible: panel.history.hasChats
                size: ButtonSize.Small
                color: Theme.danger
                text: "Clear History\u2026"
                onClicked: clearDialog.open()
            }
        }
    }

    ClearHistoryDialog {
        id: clearDialog
        onConfirmed: panel.history.deleteAll()
        // The popover around stays open: its search takes the keyboard back,
        // or the keyboard lands behind it and Escape no longer closes it.
        onClosed: panel.focusSearch()
    }
}
