import QtQuick
import QtQuick.Layouts
import Quillmere

// The page layout of the three numbered setup steps: the counter, the title,
// the lead, the step's content and its row of buttons.
ColumnLayout {
    id: step

    // The step's number; 0 hides the counter.
    property int position: 0
    property string title
    property string lead
    default property alias content: body.data
    property alias actions: actionRow.data

    spacing: 0

    StepCounter {
        objectName: "stepCounter"
        visible: step.position > 0
        position: step.position
        Layout.bottomMargin: Units.xxxl
    }
    Text {
        objectName: "stepTitle"
        Layout.fillWidth: true
        text: step.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: Typography.lineHeight(font)
        font: Typography.title2
        color: Theme.primaryText
    }
    Text {
        objectName: "stepLead"
        Layout.fillWidth: true
        Layout.topMargin: Units.s
        text: step.lead
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: Typography.lineHeight(font, 3)
        font: Typography.lead
        color: Theme.secondaryText
    }
    Column {
        id: body
        Layout.fillWidth: true
        Layout.topMargin: Units.xxxl
        spacing: 0
    }
    PinnedActions {
        Layout.topMargin: Units.xxxl
        Layout.fillWidth: true
        implicitHeight: actionRow.implicitHeight
        RowLayout {
            id: actionRow
            objectName: "stepActions"
            spacing: Units.s
        }
    }
}
