import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// One entry of the sidebar: an icon in an 18-point frame, a one-line label,
// and a count badge or a warning mark at the end, 30 points high, on the
// accent fill while selected and a faint fill while hovered.
PlainPointerButtonStyle {
    id: row

    property bool isSelected: false
    // The count as shown ("" for none); a warning replaces it.
    property string countText: ""
    property string warning: ""
    // The icon, drawn centred in the 18-point frame.
    property Component iconView
    property string label
    property color labelColor: Theme.primaryText
    property string tooltip: ""
    // Leading space before the row (folder depth).
    property real indent: 0
    property string accessibleValue: warning.length > 0 ? warning : countText
    // The menu a right click opens, made at the first one: most rows are
    // never right-clicked, and a menu is many objects.
    property Component contextMenu: null
    property Controls.Menu madeMenu: null
    // A right click, for a menu shared between rows.
    signal contextRequested()
    // Whether to draw the hovered look; follows the pointer unless set.
    property bool hovering: hovered

    Layout.fillWidth: true
    Layout.leftMargin: indent
    implicitHeight: 30
    // A click leaves the keyboard with the list, whose keys act on it.
    focusPolicy: Qt.TabFocus
    // The column gives the width; a long label is cut, never widens the row.
    implicitWidth: 20 + 18 + content.spacing

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.description: accessibleValue
    Accessible.selected: isSelected

    Controls.ToolTip.text: tooltip
    Controls.ToolTip.visible: hovered && tooltip.length > 0
    Controls.ToolTip.delay: 600

    background: Rectangle {
        radius: Units.radiusRow
        color: row.isSelected ? Theme.accentFill : row.hovering ? Theme.subtleFill : "transparent"
    }

    contentItem: Item {
        RowLayout {
            id: content
            anchors.fill: parent
            anchors.leftMargin: Units.m
            anchors.rightMargin: Units.m
            spacing: Units.m

            Item {
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                Loader {
                    anchors.centerIn: parent
                    sourceComponent: row.iconView
                }
            }
            Text {
                objectName: "sidebarRowLabel"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                text: row.label
                textFormat: Text.PlainText
                // Beside its icon whatever the script: a right-to-left name
                // would otherwise align to the far edge.
                horizontalAlignment: Text.AlignLeft
                font: row.isSelected ? Typography.calloutMedium : Typography.callout
                color: row.labelColor
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Item {
                Layout.preferredWidth: 8
                visible: trailing.visible || warningMark.visible
            }
            Icon {
                id: warningMark
                objectName: "sidebarRowWarning"
                visible: row.warning.length > 0
                // Named only while shown: a hidden image still loads its
                // picture, and every row has this one.
                name: row.warning.length > 0 ? "exclamationmark.triangle.fill" : ""
                size: Units.iconXs
                color: Theme.warning
            }
            Text {
                id: trailing
                objectName: "sidebarRowCount"
                visible: !warningMark.visible && row.countText.length > 0
                text: row.countText
                textFormat: Text.PlainText
                font: Typography.meta
                color: row.isSelected ? Theme.secondaryText : Theme.tertiaryText
            }
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: {
            if (row.contextMenu) {
                if (!row.madeMenu) row.madeMenu = row.contextMenu.createObject(row)
                row.madeMenu.popup()
            }
            row.contextRequested()
        }
    }
}
