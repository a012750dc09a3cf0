import QtQuick
import Quillmere
import QuillmereScreens

// The updates group open, with two conversations archived from it: their
// rows faded and reading "Archived", the button counting what is left.
Rectangle {
    color: Theme.textBackground
    width: 680
    height: group.implicitHeight + 48

    AnswerSample {
        id: sample
        name: "answer"
        archived: ["linear", "stripe"]
    }
    UpdatesGroup {
        id: group
        x: 24
        y: 24
        width: parent.width - 48
        answer: sample.answer
        expanded: true
    }
}
