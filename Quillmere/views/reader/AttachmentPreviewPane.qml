import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The inside of the attachment preview: the file's name with "Open", and
// the picture or the text below.
Rectangle {
    id: pane

    required property AttachmentPreview preview

    objectName: "attachmentPreviewPane"
    color: Theme.textBackground

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            Layout.leftMargin: Units.xl
            Layout.rightMargin: Units.m
            spacing: Units.s
            Text {
                Layout.fillWidth: true
                text: pane.preview.title
                textFormat: Text.PlainText
                font: Typography.headline
                color: Theme.primaryText
                elide: Text.ElideMiddle
            }
            SecondaryButtonStyle {
                objectName: "previewOpen"
                size: ButtonSize.Small
                text: "Open"
                onClicked: pane.preview.openInApplication()
            }
        }
        Hairline { Layout.fillWidth: true }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Image {
                objectName: "previewImage"
                anchors.fill: parent
                anchors.margins: Units.xl
                visible: pane.preview.kind === "image"
                source: visible ? pane.preview.source : ""
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                smooth: true
                mipmap: true
            }

            Controls.ScrollView {
                anchors.fill: parent
                visible: pane.preview.kind === "text"
                contentWidth: availableWidth
                TextEdit {
                    objectName: "previewText"
                    width: parent.width
                    leftPadding: Units.xl
                    rightPadding: Units.xl
                    topPadding: Units.l
                    bottomPadding: Units.l
                    text: pane.preview.kind === "text" ? pane.preview.text : ""
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font: Typography.monospaced(12.5)
                    color: Theme.primaryText
                    selectionColor: Theme.accentFill
                    selectedTextColor: Theme.primaryText
                }
            }
        }
    }
}
