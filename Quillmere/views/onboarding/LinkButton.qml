import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// A small secondary button that opens a page in the browser: its text and
// an up-right arrow.
SecondaryButtonStyle {
    id: link

    property string tooltip

    size: ButtonSize.Small
    contentItem: Row {
        spacing: 5
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: link.text
            textFormat: Text.PlainText
            font: link.font
            color: Theme.primaryText
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow.up.right"
            size: 9.5
            color: Theme.primaryText
        }
    }
    Controls.ToolTip.visible: tooltip.length > 0 && hovered
    Controls.ToolTip.text: tooltip
}
