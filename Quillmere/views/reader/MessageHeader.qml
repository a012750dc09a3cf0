import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The expanded message's header: the sender's picture, name, address and
// time, the recipients and the unsubscribe offer. A click anywhere on it
// collapses the message.
Item {
    id: header

    required property MessageViewModel message

    signal toggle()

    implicitHeight: row.implicitHeight
    objectName: "messageHeader"

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: header.toggle()
    }

    RowLayout {
        id: row
        width: header.width
        spacing: Units.l

        Avatar {
            Layout.alignment: Qt.AlignTop
            name: header.message.showsSenderEmail ? header.message.senderName : ""
            email: header.message.senderEmail
            size: 36
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 3

            RowLayout {
                Layout.fillWidth: true
                spacing: Units.s
                Text {
                    Layout.alignment: Qt.AlignBaseline
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    text: header.message.senderName
                    textFormat: Text.PlainText
                    font: Typography.subheadlineSemibold
                    color: Theme.primaryText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                // Selectable while it fits; squeezed, it is cut in the middle
                // instead, which a text area cannot do. A box less than a point
                // short still fits: the layout gives whole points, and the last
                // glyph's side bearing keeps its ink inside.
                Item {
                    id: addressBox
                    readonly property bool fits: address.implicitWidth < width + 1
                    objectName: "senderAddress"
                    Layout.alignment: Qt.AlignBaseline
                    Layout.fillWidth: true
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    implicitWidth: address.implicitWidth
                    implicitHeight: address.implicitHeight
                    baselineOffset: address.baselineOffset
                    visible: header.message.showsSenderEmail
                    TextEdit {
                        id: address
                        width: parent.width
                        opacity: addressBox.fits ? 1 : 0
                        text: header.message.senderEmail
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: addressBox.fits
                        font: Typography.small
                        color: Theme.tertiaryText
                        selectionColor: Theme.accentFill
                        selectedTextColor: Theme.primaryText
                        wrapMode: TextEdit.NoWrap
                        clip: true
                    }
                    Text {
                        anchors.fill: parent
                        visible: !addressBox.fits
                        text: address.text
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        font: address.font
                        color: Theme.tertiaryText
                    }
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                Text {
                    Layout.alignment: Qt.AlignBaseline
                    text: header.message.timestamp
                    textFormat: Text.PlainText
                    font: Typography.meta
                    color: Theme.tertiaryText
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Units.s
                Text {
                    Layout.fillWidth: true
                    text: header.message.recipientLine
                    textFormat: Text.PlainText
                    font: Typography.small
                    color: Theme.secondaryText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                // Only mail from a list has it.
                Loader {
                    active: header.message.canUnsubscribe
                    visible: active
                    sourceComponent: GhostButtonStyle {
                        objectName: "unsubscribeButton"
                        size: ButtonSize.Small
                        color: Theme.secondaryText
                        text: "Unsubscribe"
                        Controls.ToolTip.visible: hovered
                        Controls.ToolTip.text: "Stop getting mail from this list"
                        Accessible.description: "Stop getting mail from this list"
                        onClicked: header.message.confirmsUnsubscribe = true
                    }
                }
            }
        }
    }

    // Made only while it asks: every expanded message has a header. (Inside
    // the dialog `header` names the dialog's own header.)
    Loader {
        active: header.message.confirmsUnsubscribe
        sourceComponent: Item {
            id: slot
            readonly property MessageViewModel message: header.message
            UnsubscribeConfirmation { message: slot.message }
        }
    }
}
