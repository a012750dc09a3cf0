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

    signal ask(string question)
    signal linkActivated(string link)

    implicitHeight: Math.max(badge.height, column.implicitHeight)

    AnswerViewModel {
        id: ownAnswer
        app: view.app
        turnID: view.turnID
        isLatest: view.isLatest
    }
    Binding {
        target: view.answer
        property: "accent"
        value: Theme.accent
    }
    Connections {
        target: view.answer
        function onAskRequested(question) { view.ask(question) }
    }

    Rectangle {
        id: badge
        width: 24
        height: 24
        radius: 12
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.lighter(Theme.accent, 1.15) }
            GradientStop { position: 1; color: Theme.accent }
        }
        Icon {
            anchors.centerIn: parent
            name: "sparkles"
            size: 11
            color: "white"
        }
    }

    ColumnLayout {
        id: column
        x: badge.width + 12
        width: view.width - x
        spacing: 20

        Pulse {
            objectName: "workingLine"
            visible: view.answer.showsWorkingLine
            Text {
                text: "Reading your mail\u2026"
                font: Typography.system(14)
                color: Theme.tertiaryText
            }
        }

        TextEdit {
            id: summary
            objectName: "answerSummary"
            visible: view.answer.showsSummary
            Layout.fillWidth: true
            text: view.answer.summary
            textFormat: TextEdit.RichText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font: Typography.system(15)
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

        RowLayout {
            objectName: "answerError"
            visible: view.answer.showsError
            Layout.fillWidth: true
            spacing: 6
            Icon {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                name: "exclamationmark.triangle.fill"
                size: 12
                color: Theme.danger
            }
            Text {
                Layout.fillWidth: true
                text: view.answer.error
                font: Typography.small
                color: Theme.danger
                wrapMode: Text.Wrap
            }
        }

        StatChips {
            objectName: "statChips"
            visible: view.answer.showsChips
            Layout.fillWidth: true
            chips: view.answer.chips
        }

        CardGroup {
            objectName: "needsYou"
            visible: view.answer.showsNeedsYou
            Layout.fillWidth: true
            title: "Needs you"
            items: view.answer.needsYou
            answer: view.answer
        }

        CardGroup {
            objectName: "worthReading"
            visible: view.answer.showsWorthReading
            Layout.fillWidth: true
            title: "Worth a look"
            items: view.answer.worthReading
            answer: view.answer
        }

        UpdatesGroup {
            objectName: "updatesGroup"
            visible: view.answer.showsUpdates
            Layout.fillWidth: true
            answer: view.answer
        }

        FollowUps {
            objectName: "followUps"
            visible: view.answer.showsFollowUps
            Layout.fillWidth: true
            chips: view.answer.followUps
            onChosen: (id) => view.answer.chooseFollowUp(id)
        }
    }
}
