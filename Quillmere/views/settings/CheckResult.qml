import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The outcome of the editor's last check, save or sign-in: a spinner
// while one runs, then a green or red line; nothing at rest. The lines
// (a failure runs to three) show where `showsOutcome` is set, on a line of
// their own above the buttons; the spinner where it is not, beside them.
Item {
    id: result

    required property AccountEditorModel editor
    property bool showsOutcome: false

    objectName: "checkResult"
    implicitHeight: Math.max(label.visible ? label.implicitHeight : 0, spinner.visible ? spinner.height : 0)

    Controls.BusyIndicator {
        id: spinner
        objectName: "checkSpinner"
        anchors.verticalCenter: parent.verticalCenter
        visible: !result.showsOutcome && result.editor.checkState === "checking"
        running: visible
        width: 18
        height: 18
        padding: 0
    }
    RowLayout {
        id: label
        objectName: "checkLabel"
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        visible: result.showsOutcome && (result.editor.checkState === "ok" || result.editor.checkState === "failed")
        spacing: Units.xxs
        readonly property bool failed: result.editor.checkState === "failed"

        Icon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            name: label.failed ? "xmark.circle.fill" : "checkmark.circle.fill"
            size: Units.iconS
            color: label.failed ? Theme.danger : Theme.success
        }
        Text {
            objectName: "checkText"
            Layout.fillWidth: true
            text: result.editor.checkText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: label.failed ? 3 : 1
            elide: Text.ElideRight
            font: Typography.footnote
            color: label.failed ? Theme.danger : Theme.success
        }
    }
}
