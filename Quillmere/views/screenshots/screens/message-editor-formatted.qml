import QtQuick
import Quillmere

// The message editor with bold, italic, underline and struck text, a
// link, a bulleted list and a misspelt word, as typed and formatted.
Rectangle {
    id: screen
    color: Theme.textBackground
    width: 640
    height: 340

    function apply(from, to, command) {
        editor.textArea.select(from, to)
        command()
    }

    function prepare() {
        const c = editor.controller
        c.body = "Hi Maya,\n\nThanks for the notes. I will recieve the final draft on Friday and send it on.\nThe plan:\nreview the budget\nbook the venue\n\nSee the shared folder for details.\nBest,\nAlex"
        const text = c.body
        const at = (word) => text.indexOf(word)
        apply(at("final draft"), at("final draft") + 11, c.toggleBold)
        apply(at("Friday"), at("Friday") + 6, c.toggleItalic)
        apply(at("send it on"), at("send it on") + 10, c.toggleUnderline)
        apply(at("shared folder"), at("shared folder") + 13, () => c.addLink("example.com/shared"))
        apply(at("review"), at("book the venue") + 5, c.toggleList)
        editor.textArea.select(0, 0)
    }

    MessageEditor {
        id: editor
        anchors.fill: parent
    }
}
