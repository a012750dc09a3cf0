import QtQuick
import QtQuick.Templates as T
import Quillmere

// A plain single-line field of the composer's header (14 points, no
// border), labelled `caption` for accessibility, with an optional
// placeholder drawn at its leading edge while it is empty. It takes the
// keyboard focus when the composer's focus names `field`, and names it
// when it gains the focus.
T.TextField {
    id: input

    required property ComposerViewModel composer
    property string caption
    property string field
    property string placeholder

    objectName: field + "Field"
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    width: parent ? parent.width : implicitWidth
    implicitHeight: 24
    font: Typography.subheadline
    color: Theme.primaryText
    selectionColor: Theme.accentFill
    selectedTextColor: Theme.primaryText
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true
    // Away from the keyboard a long field shows its start (the first
    // recipient), not the end where the cursor was left.
    autoScroll: activeFocus
    padding: 0
    background: null
    Accessible.name: caption

    onActiveFocusChanged: if (activeFocus) composer.focus = field
    Connections {
        target: input.composer
        function onFocusChanged() { input.takeFocusIfNamed() }
    }
    Component.onCompleted: takeFocusIfNamed()
    function takeFocusIfNamed() {
        if (field.length > 0 && composer.focus === field && !activeFocus) Qt.callLater(input.forceActiveFocus)
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        visible: input.text.length === 0 && input.placeholder.length > 0
        text: input.placeholder
        textFormat: Text.PlainText
        font: Typography.subheadline
        color: Theme.placeholder
        Accessible.ignored: true
    }
}
