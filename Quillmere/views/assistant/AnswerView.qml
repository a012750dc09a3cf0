import QtQuick
import QtQuick.Layouts
import Quillmere

// One answer of the transcript: the sparkles badge, then, as its view model
// decides, the working line, the summary with its citation links, the
// error, the count chips, the "Needs you" and "Worth a look" cards, the
// updates group and, under the latest finished answer, follow-up chips.
// Links in the summary go out through linkActivated; follow-up questions
// through ask.
Item {
    id: view

    // The application model and the assistant's turn shown.
    property AppModel app
    property string turnID
    property bool isLatest: false
    // The view model; the screens hand in one of their own.
    property AnswerViewModel answer: ownAnswer
    // The layout animates only when the items change ("spring") or the turn
    // starts or stops working ("standard"): a summary that grows as it
    // streams moves what lies below it at once. Under reduced motion parts
    // only fade.
    property string layoutMotion: ""
    readonly property int layoutDuration: layoutMotion === "spring" ? Motion.springDuration : Motion.standardDuration
    readonly property var layoutCurve: layoutMotion === "spring" ? Motion.springCurve : Motion.curve
    property bool wasWorking: false

    signal ask(string question)
    signal linkActivated(string link)

    implicitHeight: Math.max(badge.height, column.implicitHeight)

    // Given its accent as it is made: a later accent would link and lay out
    // the summary a second time.
    AnswerViewModel {
        id: ownAnswer
        accent: Theme.accent
        app: view.app
        turnID: view.turnID
        isLatest: view.isLatest
    }
    // A view model handed in takes the theme's accent too.
    Binding {
        target: view.answer
        property: "accent"
        value: Theme.accent
    }
    Connections {
        target: view.answer
        function onAskRequested(question) { view.ask(question) }
        function onItemIDsChanged() { view.animateLayout("spring") }
        function onElementsChanged() {
            if (view.answer.isWorking === view.wasWorking) return
            view.wasWorking = view.answer.isWorking
            view.animateLayout("standard")
        }
    }

    function animateLayout(motion) {
        layoutMotion = motion
        layoutMotionEnd.restart()
    }
    Timer {
        id: layoutMotionEnd
        interval: Math.max(Motion.springDuration, Motion.standardDuration)
        onTriggered: {
            view.layoutMotion = ""
            // A fade stopped by a later change (or by the motion ending)
            // would leave its part see-through for good.
            for (let i = 0; i < column.children.length; ++i) column.children[i].opacity = 1
        }
    }

    Rectangle {
        id: badge
        width: 24
        height: 24
        radius: Units.radiusSheet
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.lighter(Theme.accent, 1.15) }
            GradientStop { position: 1; color: Theme.accent }
        }
        Icon {
            anchors.centerIn: parent
            name: "sparkles"
            size: Units.iconXs
            color: "white"
        }
    }

    Column {
        id: column
        x: badge.width + 12
        width: view.width - x
        spacing: Units.xxl

        // What moves makes way on the answer's own curve.
        move: Transition {
            enabled: view.layoutMotion !== "" && !Motion.reduced
            NumberAnimation {
                property: "y"
                duration: view.layoutDuration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: view.layoutCurve
            }
            // A part whose fade-in this move cut short ends opaque.
            NumberAnimation {
                property: "opacity"
                to: 1
                duration: view.layoutDuration
            }
        }
        // A part that appears fades in; the updates group also rises from
        // its own height below.
        add: Transition {
            id: arrival
            enabled: view.layoutMotion !== ""
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: view.layoutDuration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: view.layoutCurve
            }
            NumberAnimation {
                property: "y"
                from: arrival.ViewTransition.destination.y
                      + (arrival.ViewTransition.item === updatesGroup && !Motion.reduced ? updatesGroup.height : 0)
                duration: view.layoutDuration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: view.layoutCurve
            }
        }

        // Holds the pulse: its opacity is the pulse's, not the fade's. Made
        // only while shown, as the error line: most answers have finished.
        Loader {
            active: view.answer.showsWorkingLine
            visible: active
            sourceComponent: Pulse {
                objectName: "workingLine"
                Text {
                    text: "Reading your mail\u2026"
                    font: Typography.subheadline
                    color: Theme.tertiaryText
                }
            }
        }

        TextEdit {
            id: summary
            objectName: "answerSummary"
            visible: view.answer.showsSummary
            width: column.width
            // Laid out once per element. Given once the edit is complete, at
            // its width: given before, the text would be laid out at no width
            // first, then again at its own.
            text: complete ? view.answer.summary : ""
            property bool complete: false
            Component.onCompleted: complete = true
            textFormat: TextEdit.RichText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font: Typography.body
            color: Theme.primaryText
            selectionColor: Theme.accentFill
            selectedTextColor: Theme.primaryText
            onLinkActivated: (link) => view.linkActivated(link)

            TextLineSpacing {
                document: summary.textDocument
                spacing: 5
            }
            HoverHandler {
                cursorShape: summary.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor
            }
        }

        Loader {
            active: view.answer.showsError
            visible: active
            sourceComponent: RowLayout {
                objectName: "answerError"
                width: column.width
                spacing: Units.xs
                Icon {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 1
                    name: "exclamationmark.triangle.fill"
                    size: Units.iconS
                    color: Theme.danger
                }
                Text {
                    Layout.fillWidth: true
                    text: view.answer.error
                    textFormat: Text.PlainText
                    font: Typography.small
                    color: Theme.danger
                    wrapMode: Text.Wrap
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Typography.lineHeight(font)
                }
            }
        }

        StatChips {
            objectName: "statChips"
            visible: view.answer.showsChips
            width: column.width
            chips: view.answer.chips
        }

        CardGroup {
            objectName: "needsYou"
            visible: view.answer.showsNeedsYou
            width: column.width
            layoutMotion: view.layoutMotion
            title: "Needs you"
            items: view.answer.needsYou
            answer: view.answer
        }

        CardGroup {
            objectName: "worthReading"
            visible: view.answer.showsWorthReading
            width: column.width
            layoutMotion: view.layoutMotion
            title: "Worth a look"
            items: view.answer.worthReading
            answer: view.answer
        }

        UpdatesGroup {
            objectName: "updatesGroup"
            id: updatesGroup
            visible: view.answer.showsUpdates
            width: column.width
            answer: view.answer
        }

        FollowUps {
            objectName: "followUps"
            visible: view.answer.showsFollowUps
            width: column.width
            chips: view.answer.followUps
            onChosen: (id) => view.answer.chooseFollowUp(id)
        }
    }
}
