import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// One stage of the connection test: its state (an empty circle, a spinner,
// a check or a cross) and its title on one line, shortened in the middle.
// Read out as the title with the state as its value.
RowLayout {
    id: row

    property string title
    // SetupFlow.StageState: waiting, active, done, failed.
    property int stageState: 0
    property string stateText

    spacing: Units.l
    Accessible.role: Accessible.StaticText
    Accessible.name: title
    Accessible.description: stateText

    Item {
        Layout.preferredWidth: 18
        Layout.preferredHeight: 18
        Accessible.ignored: true
        Rectangle {
            anchors.centerIn: parent
            visible: row.stageState === 0
            width: 14
            height: 14
            radius: Units.radiusRow
            color: "transparent"
            border.width: 1.5
            border.color: Theme.border
        }
        Controls.BusyIndicator {
            objectName: "stageSpinner"
            anchors.centerIn: parent
            visible: row.stageState === 1
            running: visible
            width: 18
            height: 18
            padding: 0
            scale: 0.7
        }
        Icon {
            anchors.centerIn: parent
            visible: row.stageState === 2 || row.stageState === 3
            name: row.stageState === 2 ? "checkmark.circle.fill" : "xmark.circle.fill"
            size: 15
            color: row.stageState === 2 ? Theme.success : Theme.danger
        }
    }
    Text {
        objectName: "stageTitle"
        Layout.fillWidth: true
        text: row.title
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        maximumLineCount: 1
        font: row.stageState === 1 || row.stageState === 3 ? Typography.calloutMedium : Typography.callout
        color: row.stageState === 0 ? Theme.tertiaryText : Theme.primaryText
        Accessible.ignored: true
    }
}
