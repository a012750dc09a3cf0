import QtQuick
import QtQuick.Layouts
import Quillmere

// A labelled field with an error line (which hides the help) or a help line.
ColumnLayout {
    id: formField

    property string label
    property string help
    property string error
    default property alias field: holder.data

    spacing: 7

    Text {
        objectName: "formFieldLabel"
        text: formField.label
        textFormat: Text.PlainText
        font: Typography.label
        color: Theme.primaryText
    }
    Item {
        id: holder
        Layout.fillWidth: true
        // Fields take the holder's width, so its preferred width is the
        // field's own; reading its children's laid-out width back would
        // feed the layout its own answer and never settle.
        implicitWidth: children.length > 0 ? children[0].implicitWidth : 0
        implicitHeight: childrenRect.height
    }
    Row {
        objectName: "formFieldError"
        visible: formField.error.length > 0
        spacing: 5
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "exclamationmark.circle.fill"
            size: 12.5
            color: Theme.danger
        }
        Text {
            text: formField.error
            textFormat: Text.PlainText
            font: Typography.small
            color: Theme.danger
        }
    }
    Text {
        objectName: "formFieldHelp"
        visible: formField.error.length === 0 && formField.help.length > 0
        Layout.fillWidth: true
        text: formField.help
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: Typography.lineHeight(font)
        font: Typography.small
        color: Theme.tertiaryText
    }
}
