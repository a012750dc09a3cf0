import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The Today screen in the reader while nothing is open in the inbox: the
// date, a greeting, the brief's sentence, the triage and assistant buttons,
// fresh sign-in codes, unread mail from people, what the user waits on,
// when snoozed mail returns, and key hints. Its model asks for a new brief
// while the screen is on screen.
Flickable {
    id: view

    required property AppModel model
    readonly property alias today: today

    objectName: "todayView"
    contentWidth: width
    contentHeight: column.y + column.height + 40
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    Controls.ScrollBar.vertical: Controls.ScrollBar {}

    TodayModel {
        id: today
        objectName: "todayModel"
        app: view.model
        shown: view.visible
    }

    Column {
        id: column
        objectName: "todayColumn"
        width: Math.max(0, Math.min(560, view.width - 80))
        x: (view.width - width) / 2
        y: 72
        // Clear until the first brief; only the process's first one fades in.
        opacity: today.isLoaded ? 1 : 0
        Behavior on opacity {
            enabled: today.fadesIn && !Motion.reduced
            NumberAnimation { duration: Motion.standardDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
        }

        Text {
            objectName: "todayDate"
            width: column.width
            text: today.dateLine
            textFormat: Text.PlainText
            font: {
                const tracked = Typography.footnoteSemibold
                tracked.letterSpacing = 0.6
                return tracked
            }
            color: Theme.tertiaryText
            elide: Text.ElideRight
        }
        Text {
            objectName: "todayGreeting"
            width: column.width
            topPadding: Units.xs
            text: today.greeting
            textFormat: Text.PlainText
            font: Typography.serif(32)
            color: Theme.primaryText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font)
        }
        Text {
            id: sentence
            objectName: "todaySentence"
            width: column.width
            topPadding: Units.s
            text: today.sentence
            textFormat: Text.PlainText
            font: Typography.lead
            color: Theme.secondaryText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: sentenceMetrics.height + 3
            // A new sentence fades in where the old one faded out.
            Behavior on text {
                enabled: !Motion.reduced
                SequentialAnimation {
                    NumberAnimation { target: sentence; property: "opacity"; to: 0; duration: Motion.quickDuration }
                    PropertyAction {}
                    NumberAnimation { target: sentence; property: "opacity"; to: 1; duration: Motion.quickDuration }
                }
            }
            FontMetrics { id: sentenceMetrics; font: Typography.lead }
        }
        Item { width: 1; height: 24 }
        // One row while the column has room; in a narrow reader the second
        // button goes under the first instead of past the column's edge.
        Flow {
            objectName: "todayButtons"
            width: column.width
            spacing: Units.s

            PrimaryButtonStyle {
                objectName: "startTriageButton"
                size: ButtonSize.Large
                text: "Start triage"
                enabled: today.canStartTriage
                Controls.ToolTip.text: today.startTriageHelp
                Controls.ToolTip.visible: hovered
                Controls.ToolTip.delay: 600
                contentItem: SymbolLabel { symbol: "rectangle.stack"; text: "Start triage"; color: "white"; weight: Font.DemiBold }
                onClicked: today.startTriage()
            }
            SecondaryButtonStyle {
                objectName: "askButton"
                size: ButtonSize.Large
                text: "Ask about my mail"
                Controls.ToolTip.text: today.askHelp
                Controls.ToolTip.visible: hovered
                Controls.ToolTip.delay: 600
                contentItem: SymbolLabel { symbol: "sparkles"; text: "Ask about my mail"; color: Theme.primaryText; weight: Font.Normal }
                onClicked: today.ask()
            }
        }

        BriefSection {
            objectName: "codesSection"
            width: column.width
            visible: today.codes.count > 0
            title: "Sign-in codes"
            Repeater {
                model: today.codes
                BriefRow {
                    id: codeRow
                    required property var model
                    item: model
                    onOpen: today.open(codeRow.model.id)
                    CodePill {
                        code: codeRow.model.code
                        onCopy: today.copyCode(codeRow.model.id)
                    }
                }
            }
        }
        BriefSection {
            objectName: "needsYouSection"
            width: column.width
            visible: today.needsYou.count > 0
            title: "Waiting on you"
            count: today.needsYouCount
            Repeater {
                model: today.needsYou
                BriefRow {
                    required property var model
                    item: model
                    onOpen: today.open(model.id)
                }
            }
        }
        BriefSection {
            objectName: "waitingSection"
            width: column.width
            visible: today.waiting.count > 0
            title: "You're waiting on"
            count: today.waitingCount
            showsSeeAll: today.waitingSeeAll
            onSeeAll: today.seeAllWaiting()
            Repeater {
                model: today.waiting
                BriefRow {
                    required property var model
                    item: model
                    onOpen: today.open(model.id)
                }
            }
        }

        Item { width: 1; height: 32; visible: snoozeLine.visible }
        Row {
            id: snoozeLine
            objectName: "snoozeLine"
            visible: today.snoozeLine.length > 0
            spacing: Units.s
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "clock"
                size: Units.iconS
                color: Theme.tertiaryText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: today.snoozeLine
                textFormat: Text.PlainText
                font: Typography.small
                color: Theme.tertiaryText
            }
        }
        Item { width: 1; height: 40 }
        Row {
            objectName: "todayHints"
            spacing: Units.xxl
            Repeater {
                model: today.hints
                KeyHint {
                    required property var modelData
                    anchors.verticalCenter: parent.verticalCenter
                    keys: modelData.keys
                    label: modelData.label
                }
            }
        }
    }

    component SymbolLabel: Row {
        property string symbol
        property string text
        property color color
        property int weight
        spacing: Units.xs
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: parent.symbol
            size: 13
            color: parent.color
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: parent.text
            textFormat: Text.PlainText
            font: ButtonSize.font(ButtonSize.Large, parent.weight)
            color: parent.color
        }
    }
}
