import QtQuick
import Quillmere
import QuillmereScreens

// A question and a sample answer at the transcript's width.
Rectangle {
    id: screen

    property string sample
    property string question: "What needs me today?"
    property alias archived: sampleAnswer.archived
    property bool settled: false

    color: Theme.textBackground
    width: 760
    height: column.implicitHeight + 48

    AnswerSample {
        id: sampleAnswer
        name: screen.sample
    }

    // The cards' entrance has finished.
    Timer {
        interval: 400
        running: true
        onTriggered: screen.settled = true
    }

    Column {
        id: column
        x: 40
        y: 24
        width: screen.width - 80
        spacing: Units.xxxl
        UserBubble {
            width: parent.width
            text: screen.question
        }
        AnswerView {
            width: parent.width
            answer: sampleAnswer.answer
            isLatest: true
        }
    }
}
