import QtQuick
import QtQuick.Window
import Quillmere

// The bar docked under the open conversation while triaging: progress
// through the list, the main keys and "Done". While on screen it takes
// triage's single keys for the whole window.
Card {
    id: bar

    required property AppModel model
    // The reader shows the bar: its keys are caught only meanwhile.
    property bool onScreen: true

    objectName: "triageBar"
    radius: Units.radiusSheet
    // From the parts, not from the content's extent as a card takes it: the
    // Done button sits at the right edge, so that extent follows the bar's
    // own width, which follows this where nothing else sizes the bar.
    implicitWidth: leading.x + leading.implicitWidth + 16 + doneButton.implicitWidth + 8
    implicitHeight: 46
    Accessible.role: Accessible.Grouping
    Accessible.name: triage.accessibleName

    TriageModel {
        id: triage
        objectName: "triageModel"
        app: bar.model
    }
    TriageKeyFilter {
        objectName: "triageKeyFilter"
        app: bar.model
        window: bar.Window.window
        active: bar.onScreen
    }

    Row {
        id: leading
        x: 16
        height: 46
        spacing: Units.xl

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: Units.s

            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 88
                height: 6
                Rectangle {
                    anchors.fill: parent
                    radius: Units.radiusTiny
                    color: Theme.hoverFill
                }
                Rectangle {
                    objectName: "triageFill"
                    width: triage.fillWidth
                    height: parent.height
                    radius: Units.radiusTiny
                    color: Theme.accent
                    Behavior on width {
                        enabled: !Motion.reduced
                        NumberAnimation { duration: Motion.settleDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.settleCurve }
                    }
                }
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                RollingCount {
                    objectName: "triageLeftCount"
                    value: triage.left
                }
                Text {
                    text: " left"
                    font: Typography.meta
                    color: Theme.secondaryText
                }
            }
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: Units.hairline
            height: 18
            color: Theme.separator
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: Units.xl
            Repeater {
                model: triage.keys
                TriageKey {
                    required property var modelData
                    anchors.verticalCenter: parent.verticalCenter
                    key: modelData.key
                    label: modelData.label
                }
            }
        }
    }
    SecondaryButtonStyle {
        id: doneButton
        objectName: "triageDoneButton"
        anchors.right: parent.right
        anchors.rightMargin: Units.s
        anchors.verticalCenter: parent.verticalCenter
        size: ButtonSize.Small
        text: "Done"
        Accessible.name: "Done"
        onClicked: triage.done()
        contentItem: Row {
            spacing: Units.xs
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Done"
                font: ButtonSize.font(ButtonSize.Small)
                color: Theme.primaryText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "esc"
                font: Typography.keyCap
                color: Theme.primaryText
                opacity: 0.6
            }
        }
    }
}
