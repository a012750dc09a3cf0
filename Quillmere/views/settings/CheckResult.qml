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
    implicitHeight: Math.max(label.active ? label.implicitHeight : 0, spinner.active ? spinner.height : 0)

    // Each part is made only while it shows: a form at rest shows neither.
    Loader {
        id: spinner
        anchors.verticalCenter: parent.verticalCenter
        active: !result.showsOutcome && result.editor.checkState === "checking"
        width: 18
        height: 18
        sourceComponent: Controls.BusyIndicator {
            objectName: "checkSpinner"
            running: true
            padding: 0
        }
    }
    Loader {
        id: label
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        active: result.showsOutcome && (result.editor.checkState === "ok" || result.editor.checkState === "failed")
        sourceComponent: outcome
    }
    Component {
        id: outcome
        RowLayout {
            id: line
            objectName: "checkLabel"
            spacing: Units.xxs
            readonly property bool failed: result.editor.checkState === "failed"

            Icon {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                name: line.failed ? "xmark.circle.fill" : "checkmark.circle.fill"
                size: Units.iconS
                color: line.failed ? Theme.danger : Theme.success
            }
            Text {
                objectName: "checkText"
                Layout.fillWidth: true
                text: result.editor.checkText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: Typography.lineHeight(font)
                maximumLineCount: line.failed ? 3 : 1
                elide: Text.ElideRight
                font: Typography.footnote
                color: line.failed ? Theme.danger : Theme.success
            }
        }
    }
}
