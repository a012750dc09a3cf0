import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// Asks before an action: a title, a detail saying what the action does,
// the cancel button and the action's button, which emits `confirmed`.
// Closing is the owner's: a `visible` binding to its model, or close().
// The parts are named `<partName>Title`, `Message`, `Cancel` and
// `Confirm` for tests.
Controls.Dialog {
    id: dialog

    property string heading
    property string detail
    property string cancelTitle: "Cancel"
    property string confirmTitle
    property bool destructive: false
    property string partName
    signal confirmed()

    parent: Controls.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    padding: Units.xxl
    background: PopupSurface {
        radius: Units.radiusSheet
    }
    contentItem: ColumnLayout {
        width: 300
        spacing: Units.s
        Text {
            objectName: dialog.partName + "Title"
            Layout.preferredWidth: 300
            text: dialog.heading
            textFormat: Text.PlainText
            font: Typography.textSemibold
            color: Theme.primaryText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font)
        }
        Text {
            objectName: dialog.partName + "Message"
            Layout.preferredWidth: 300
            text: dialog.detail
            textFormat: Text.PlainText
            font: Typography.footnote
            color: Theme.secondaryText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font)
        }
        RowLayout {
            Layout.topMargin: Units.l
            Layout.fillWidth: true
            spacing: Units.s
            Item { Layout.fillWidth: true }
            SecondaryButtonStyle {
                objectName: dialog.partName + "Cancel"
                text: dialog.cancelTitle
                onClicked: dialog.close()
            }
            PrimaryButtonStyle {
                objectName: dialog.partName + "Confirm"
                text: dialog.confirmTitle
                destructive: dialog.destructive
                onClicked: dialog.confirmed()
            }
        }
    }
}
