import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The sidebar's last row: the first account's picture and name, the sync
// status (wrapping rather than cut), and the settings button.
RowLayout {
    id: footer

    required property SidebarModel sidebar

    objectName: "sidebarFooter"
    Layout.fillWidth: true
    Layout.leftMargin: Units.m
    spacing: Units.m

    Avatar {
        size: 28
        name: footer.sidebar.footerName
        email: footer.sidebar.footerEmail
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        spacing: Units.xxxs
        Text {
            objectName: "footerTitle"
            Layout.fillWidth: true
            text: footer.sidebar.footerTitle
            textFormat: Text.PlainText
            font: Typography.label
            color: Theme.primaryText
            elide: Text.ElideRight
        }
        RowLayout {
            spacing: 5
            Item {
                // Beside the first line of a status that wraps.
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: (status.lineHeight - height) / 2
                implicitWidth: 7
                implicitHeight: 7
                Controls.BusyIndicator {
                    objectName: "footerSpinner"
                    anchors.centerIn: parent
                    visible: !!footer.sidebar.status.isBusy
                    running: visible
                    width: 16
                    height: 16
                    scale: 0.6
                }
                Rectangle {
                    objectName: "footerStatusDot"
                    anchors.centerIn: parent
                    visible: !footer.sidebar.status.isBusy
                    width: 6
                    height: 6
                    radius: Units.radiusTiny
                    color: Theme.toneColors[footer.sidebar.status.tone || 0]
                }
            }
            // Wraps in a narrow sidebar: the whole status reads without a
            // pointer to hover it.
            ElidedText {
                id: status
                objectName: "footerStatus"
                readonly property real lineHeight: fontMetrics.height
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                maximumLineCount: 3
                FontMetrics {
                    id: fontMetrics
                    font: status.font
                }
                text: footer.sidebar.status.text || ""
                font: Typography.monospaced(10.5)
                color: Theme.tertiaryText
            }
        }
    }
    IconButton {
        objectName: "footerSettings"
        symbol: "gearshape"
        label: "Settings (Ctrl+,)"
        size: 28
        onClicked: footer.sidebar.settingsRequested()
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: footerMenu.popup()
    }
    PopupMenu {
        id: footerMenu
        PopupMenuItem {
            text: "Check for New Mail"
            onTriggered: footer.sidebar.checkForNewMail()
        }
        PopupMenuItem {
            text: "Settings\u2026"
            onTriggered: footer.sidebar.settingsRequested()
        }
    }
}
