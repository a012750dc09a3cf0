import QtQuick
import QtQuick.Layouts
import Quillmere

// One sender of the subscriptions card: avatar, name and counts, then Show,
// Archive All and a fixed 112-point slot holding Unsubscribe or, once left,
// the green "Unsubscribed" label, so the buttons to its left never move.
Item {
    id: rowItem

    property var row: ({})
    property bool first: false
    signal show()
    signal archiveAll()
    signal unsubscribe()

    implicitHeight: line.implicitHeight + 2 * 12 + (first ? 0 : 1)

    Hairline {
        visible: !rowItem.first
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
    }

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: Units.xl
        anchors.rightMargin: Units.xl
        anchors.topMargin: 12 + (rowItem.first ? 0 : 1)
        anchors.bottomMargin: Units.l
        spacing: Units.l

        Avatar {
            Layout.alignment: Qt.AlignVCenter
            name: rowItem.row.name
            email: rowItem.row.email
            size: 32
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: Units.xxxs
            Text {
                objectName: "subscriptionTitle"
                Layout.fillWidth: true
                text: rowItem.row.title
                textFormat: Text.PlainText
                font: Typography.headline
                color: Theme.primaryText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Units.xs
                // Gives way first, cut in the middle, when the row is narrow.
                Text {
                    Layout.preferredWidth: implicitWidth
                    Layout.minimumWidth: 24
                    text: rowItem.row.email
                    textFormat: Text.PlainText
                    font: Typography.footnote
                    color: Theme.tertiaryText
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }
                Separator {}
                Text {
                    text: rowItem.row.count
                    textFormat: Text.PlainText
                    font: Typography.footnote
                    color: Theme.tertiaryText
                }
                Separator { visible: (rowItem.row.unread || "").length > 0 }
                Text {
                    objectName: "subscriptionUnread"
                    visible: text.length > 0
                    text: rowItem.row.unread
                    textFormat: Text.PlainText
                    font: Typography.footnote
                    color: Theme.tertiaryText
                }
                Separator {}
                Text {
                    text: rowItem.row.last
                    textFormat: Text.PlainText
                    font: Typography.footnote
                    color: Theme.tertiaryText
                }
                Item { Layout.fillWidth: true }
            }
        }
        Item {
            Layout.minimumWidth: 12
            Layout.preferredWidth: 12
        }
        GhostButtonStyle {
            objectName: "subscriptionShow"
            text: "Show"
            size: ButtonSize.Small
            color: Theme.secondaryText
            onClicked: rowItem.show()
        }
        SecondaryButtonStyle {
            objectName: "subscriptionArchiveAll"
            text: "Archive All"
            size: ButtonSize.Small
            onClicked: rowItem.archiveAll()
        }
        Item {
            objectName: "unsubscribeSlot"
            Layout.preferredWidth: 112
            Layout.minimumWidth: 112
            Layout.maximumWidth: 112
            implicitHeight: unsubscribeButton.implicitHeight

            SecondaryButtonStyle {
                id: unsubscribeButton
                objectName: "subscriptionUnsubscribe"
                anchors.centerIn: parent
                visible: !rowItem.row.unsubscribed
                enabled: rowItem.row.canUnsubscribe
                text: "Unsubscribe"
                size: ButtonSize.Small
                destructive: true
                onClicked: rowItem.unsubscribe()
            }
            RowLayout {
                objectName: "subscriptionUnsubscribed"
                anchors.centerIn: parent
                visible: rowItem.row.unsubscribed
                spacing: Units.xxs
                Icon {
                    name: "checkmark"
                    size: Units.iconS
                    color: Theme.success
                }
                Text {
                    text: "Unsubscribed"
                    font: Typography.footnoteMedium
                    color: Theme.success
                }
            }
        }
    }

    // The one separator between the parts of the detail line.
    component Separator: Text {
        text: "\u00B7"
        font: Typography.footnote
        color: Theme.tertiaryText
    }
}
