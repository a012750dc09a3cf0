import QtQuick
import Quillmere
import QuillmereScreens

// The updates group closed: stacked senders, count, names, status and Archive all.
Rectangle {
    color: Theme.textBackground
    width: 680
    height: group.implicitHeight + 48

    AnswerSample {
        id: sample
        name: "answer"
    }
    UpdatesGroup {
        id: group
        x: 24
        y: 24
        width: parent.width - 48
        answer: sample.answer
    }
}
