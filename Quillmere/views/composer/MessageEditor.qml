import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Templates as T
import Quillmere

// The message body: rich text over the controller's document. The controller
// owns the body: typing changes its document, and a body set on it from
// outside (the AI writer) replaces the text and its formatting.
Controls.ScrollView {
    id: editor

    property bool focusOnAppear: false
    property real fontSize: 15
    property bool rich: true
    // Room kept clear at the end of every line, beyond the text's own
    // padding, for something laid over the text's top corner.
    property real endInset: 0
    // The composer's controller, given when the editor is made (the
    // editor makes its own without one); it stays for the editor's life.
    property EditorController controller: EditorController {}
    readonly property alias textArea: area
    readonly property alias linkDialog: linkDialog

    clip: true
    contentWidth: availableWidth
    Controls.ScrollBar.horizontal.policy: Controls.ScrollBar.AlwaysOff

    Binding { target: editor.controller; property: "cursorPosition"; value: area.cursorPosition }
    Binding { target: editor.controller; property: "selectionStart"; value: area.selectionStart }
    Binding { target: editor.controller; property: "selectionEnd"; value: area.selectionEnd }
    Binding { target: editor.controller; property: "rich"; value: editor.rich }
    Binding { target: editor.controller; property: "dark"; value: Theme.dark }

    Connections {
        target: editor.controller
        function onLinkRequested() { linkDialog.open() }
    }

    T.TextArea {
        id: area
        objectName: "messageTextArea"

        width: editor.availableWidth
        textFormat: editor.rich ? TextEdit.RichText : TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        padding: 14
        rightPadding: 14 + editor.endInset
        font: Typography.system(editor.fontSize)
        color: Theme.primaryText
        selectionColor: Theme.accentFill
        selectedTextColor: Theme.primaryText
        selectByMouse: true
        persistentSelection: true
        hoverEnabled: true
        background: null
        Accessible.name: "Message"
        // Tab goes on to the next control and Shift+Tab back, as in every
        // other field: a tab character means nothing in a mail body.
        Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
        Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)

        HoverHandler {
            cursorShape: area.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor
        }
        // Misspellings' wavy underlines, which the text item cannot draw.
        SpellingUnderlines {
            textItem: area
            anchors.fill: parent
        }
    }

    LinkDialog {
        id: linkDialog
        onAddLink: (address) => editor.controller.addLink(address)
        onClosed: area.forceActiveFocus()
    }

    Component.onCompleted: {
        MessageEditorSetup.attach(area, controller)
        controller.textDocument = area.textDocument
        if (focusOnAppear) Qt.callLater(area.forceActiveFocus)
    }
}
