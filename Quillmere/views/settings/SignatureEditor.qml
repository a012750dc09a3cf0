import QtQuick
import QtQuick.Controls
import Quillmere

// The account's signature: a multi-line editor on a rounded text
// background, with the placeholder while it is empty.
Rectangle {
    id: box

    required property AccountEditorModel editor

    implicitHeight: 84
    radius: Units.radiusControl
    color: Theme.textBackground
    border.width: Units.hairline
    border.color: box.editor.signatureUnsaved ? Theme.danger : Theme.separator

    // Only a signature taller than the box scrolls it: the wheel over a
    // shorter one goes on to the settings page around it (a ScrollView,
    // being a control, would keep the wheel for itself).
    Flickable {
        anchors.fill: parent
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        clip: true
        flickableDirection: Flickable.AutoFlickIfNeeded
        boundsBehavior: Flickable.StopAtBounds

        TextArea.flickable: TextArea {
            objectName: "signatureEditor"
            padding: 0
            leftPadding: 5
            wrapMode: TextEdit.Wrap
            text: box.editor.signature
            font: Typography.text
            color: Theme.primaryText
            selectionColor: Theme.accentFill
            selectedTextColor: Theme.primaryText
            background: null
            Accessible.name: "Signature"
            // Tab goes on through the form, as in every other field: typed
            // into the signature it would hold the keyboard there for good.
            Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
            Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
            onTextChanged: if (text !== box.editor.signature) box.editor.signature = text
        }
    }
    Text {
        objectName: "signaturePlaceholder"
        x: 10
        y: 7
        visible: box.editor.showsSignaturePlaceholder
        text: "Added to the end of every message you write"
        font: Typography.text
        color: Theme.placeholder
        Accessible.ignored: true
    }
}
