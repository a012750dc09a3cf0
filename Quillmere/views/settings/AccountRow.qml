import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// One account in the Accounts pane's list: its provider's logo, its title
// and address, and the warning badge while its connection is in trouble.
Controls.ItemDelegate {
    id: row

    // The pane's row map: id, title, address, provider, needsAttention.
    property var account: ({})
    property bool selected: false

    objectName: "accountRow"
    padding: 0
    leftPadding: Units.s
    rightPadding: Units.s
    topPadding: 3
    bottomPadding: 3
    hoverEnabled: true
    highlighted: selected
    // The list is the one Tab stop; its arrows move the selection.
    focusPolicy: Qt.NoFocus
    Accessible.name: account.title || ""

    background: Rectangle {
        color: row.selected ? Theme.accentFill : row.hovered ? Theme.hoverFill : "transparent"
    }

    contentItem: RowLayout {
        spacing: 9

        Item {
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            ProviderLogo {
                anchors.centerIn: parent
                provider: row.account.provider || ""
                size: 18
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Text {
                objectName: "accountRowTitle"
                Layout.fillWidth: true
                text: row.account.title || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Typography.text
                color: Theme.primaryText
            }
            Text {
                objectName: "accountRowAddress"
                Layout.fillWidth: true
                text: row.account.address || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Typography.caption2
                color: Theme.secondaryText
            }
        }
        Icon {
            objectName: "accountAttentionBadge"
            visible: row.account.needsAttention === true
            name: "exclamationmark.triangle.fill"
            size: Units.iconXs
            color: Theme.warning
            Controls.ToolTip.text: "This account needs attention"
            Controls.ToolTip.visible: badgeHover.hovered
            Controls.ToolTip.delay: 400
            HoverHandler { id: badgeHover }
        }
    }
}
