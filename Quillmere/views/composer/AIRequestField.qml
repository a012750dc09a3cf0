import QtQuick
import QtQuick.Templates as T
import Quillmere

// The AI writer's instruction field: plain, 13.5 points, its placeholder
// drawn while it is empty and also its accessible name. Return submits.
// It is the composer's focus "ai".
T.TextField {
    id: input

    required property ComposerViewModel composer
    readonly property AIWriterModel writer: composer.writer

    objectName: "aiRequestField"
    implicitHeight: 24
    font: Typography.callout
    color: Theme.primaryText
    selectionColor: Theme.accentFill
    selectedTextColor: Theme.primaryText
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true
    padding: 0
    background: null
    text: writer.intent
    Accessible.name: writer.placeholder

    onTextEdited: writer.intent = text
    onAccepted: writer.submitAIRequest()
    onActiveFocusChanged: if (activeFocus) composer.focus = "ai"
    Connections {
        target: input.composer
        function onFocusChanged() { input.takeFocusIfNamed() }
    }
    onVisibleChanged: takeFocusIfNamed()
    Component.onCompleted: takeFocusIfNamed()
    function takeFocusIfNamed() {
        if (visible && composer.focus === "ai" && !activeFocus) Qt.callLater(input.forceActiveFocus)
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        visible: input.text.length === 0
        text: input.writer.placeholder
        textFormat: Text.PlainText
        font: Typography.callout
        color: Theme.placeholder
        Accessible.ignored: true
    }
}
