import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// What an empty inbox shows while the first synchronisation runs: a small
// spinner over two lines, centred in the pane.
Item {
    id: firstSync

    property string title
    property string detail

    objectName: "firstSyncState"

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        spacing: Units.l

        Controls.BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            running: visible
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: firstSync.title
            textFormat: Text.PlainText
            font: Typography.label
            color: Theme.secondaryText
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            text: firstSync.detail
            textFormat: Text.PlainText
            font: Typography.small
            color: Theme.tertiaryText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font)
        }
    }
}
