import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// "Add a link": asks for the web address to link the selection to. Modal;
// Return or "Add Link" adds it, Escape or "Cancel" leaves the text alone.
Controls.Popup {
    id: dialog

    signal addLink(string address)

    property alias address: field.text

    parent: Controls.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: Units.xxl
    closePolicy: Controls.Popup.CloseOnEscape

    function accept() {
        const address = field.text
        close()
        addLink(address)
    }

    onAboutToShow: field.text = ""
    onOpened: field.forceActiveFocus()

    Controls.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, Theme.dark ? 0.35 : 0.18) }

    background: PopupSurface { radius: Units.radiusSheet }

    contentItem: ColumnLayout {
        spacing: 0

        Text {
            objectName: "linkDialogTitle"
            text: "Add a link"
            font: Typography.headline
            color: Theme.primaryText
        }
        Text {
            Layout.topMargin: Units.xs
            text: "Enter the web address to link to."
            font: Typography.small
            color: Theme.secondaryText
        }
        FieldStyle {
            id: field
            objectName: "linkDialogField"
            Layout.topMargin: 14
            implicitWidth: 300
            fieldHeight: 24
            placeholderText: "https://example.com"
            Keys.onReturnPressed: dialog.accept()
            Keys.onEnterPressed: dialog.accept()
        }
        RowLayout {
            Layout.topMargin: 18
            Layout.alignment: Qt.AlignRight
            spacing: Units.s

            SecondaryButtonStyle {
                objectName: "linkDialogCancel"
                text: "Cancel"
                size: ButtonSize.Small
                onClicked: dialog.close()
            }
            PrimaryButtonStyle {
                objectName: "linkDialogAdd"
                text: "Add Link"
                size: ButtonSize.Small
                onClicked: dialog.accept()
            }
        }
    }
}
