import QtQuick
import QtQuick.Layouts
import Quillmere

// Step 3: the connection test's four stages filling in one by one; after a
// failure, the stage that failed, what went wrong and what to do, with
// "Edit details" and "Try again". While the test runs the one button is
// Cancel (and Escape).
StepLayout {
    id: page

    property SetupFlow flow
    property AppModel model
    property bool isSheet: false
    property var frame
    readonly property bool active: frame ? frame.isCurrent : true

    objectName: "connectingStep"
    position: 3
    title: stepTexts.title
    lead: stepTexts.lead

    ConnectingStepModel {
        id: stepTexts
        flow: page.flow
    }

    Column {
        width: page.width
        spacing: Units.xl

        Card {
            objectName: "stageCard"
            width: parent.width
            radius: Units.radiusCard
            implicitHeight: stages.implicitHeight
            ColumnLayout {
                id: stages
                width: parent.width
                spacing: 0
                Repeater {
                    model: stepTexts.rows
                    ColumnLayout {
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        spacing: 0
                        Hairline {
                            Layout.fillWidth: true
                            visible: index > 0
                        }
                        StageRow {
                            objectName: "stageRow" + index
                            Layout.fillWidth: true
                            Layout.preferredHeight: 46
                            Layout.leftMargin: Units.xl
                            Layout.rightMargin: Units.xl
                            title: modelData.title
                            stageState: modelData.state
                            stateText: modelData.stateText
                        }
                    }
                }
            }
        }

        ToneBox {
            id: failure
            objectName: "failureBox"
            width: parent.width
            visible: page.flow.hasFailure
            tone: Theme.danger
            fillOpacity: 0.07
            borderOpacity: 0.25
            Accessible.role: Accessible.StaticText
            Accessible.name: page.flow.failureTitle + ". " + page.flow.failureAdvice

            ColumnLayout {
                width: failure.body.width
                spacing: Units.xxs
                Text {
                    objectName: "failureTitle"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Typography.lineHeight(font)
                    text: page.flow.failureTitle
                    textFormat: Text.PlainText
                    font: Typography.headline
                    color: Theme.danger
                }
                TextEdit {
                    objectName: "failureAdvice"
                    Layout.fillWidth: true
                    readOnly: true
                    selectByMouse: true
                    wrapMode: Text.Wrap
                    text: page.flow.failureAdvice
                    font: Typography.text
                    color: Theme.secondaryText
                    selectionColor: Theme.accentFill
                }
            }
        }
    }

    actions: [
        SecondaryButtonStyle {
            objectName: "cancelButton"
            visible: !page.flow.hasFailure
            size: ButtonSize.Large
            text: "Cancel"
            onClicked: page.flow.editDetails()
        },
        PrimaryButtonStyle {
            objectName: "editDetails"
            visible: page.flow.hasFailure
            size: ButtonSize.Large
            text: "Edit details"
            onClicked: page.flow.editDetails()
        },
        SecondaryButtonStyle {
            objectName: "tryAgain"
            visible: page.flow.hasFailure
            size: ButtonSize.Large
            text: "Try again"
            onClicked: stepTexts.tryAgain(page.model)
        }
    ]

    // The step's default action; a button with the keyboard ("Try again")
    // takes Return itself (ButtonKeys).
    Shortcut {
        enabled: page.active && page.flow.hasFailure
        sequences: ["Return", "Enter"]
        onActivated: page.flow.editDetails()
    }
    Shortcut {
        enabled: page.active && !page.flow.hasFailure
        sequences: [StandardKey.Cancel]
        onActivated: page.flow.editDetails()
    }
}
