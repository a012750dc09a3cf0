import QtQuick
import Quillmere
import QuillmereScreens

// Answer cards: one hovered with its Reply and Archive, one archived from
// the answer, one with a live code after copying it.
Rectangle {
    id: screen

    color: Theme.textBackground
    width: 680
    height: column.implicitHeight + 48

    property bool settled: false

    function prepare() {
        for (let i = 0; i < needs.children.length; ++i) {
            const child = needs.children[i]
            if (child.code !== undefined && child.code.length > 0) child.copied = true
        }
    }

    // The cards' entrance has finished.
    Timer {
        interval: 400
        running: true
        onTriggered: screen.settled = true
    }

    AnswerSample {
        id: sample
        name: "answer"
        archived: ["marcus"]
    }

    Column {
        id: column
        x: 24
        y: 24
        width: screen.width - 48
        spacing: Units.xxl
        CardGroup {
            id: needs
            width: parent.width
            title: "Needs you"
            items: sample.answer.needsYou
            answer: sample.answer
            forceHoverID: "demo|priya"
        }
        CardGroup {
            width: parent.width
            title: "Worth a look"
            items: sample.answer.worthReading
            answer: sample.answer
        }
    }
}
