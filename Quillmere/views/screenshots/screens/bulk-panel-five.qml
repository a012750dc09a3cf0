import QtQuick
import Quillmere
import QuillmereScreens

// Five conversations of one account selected: three envelope cards, the
// count, the buttons and Move To with the account's folders.
Rectangle {
    readonly property bool settled: sample.ready
    color: Theme.textBackground
    width: 760
    height: 520
    MessageSample { id: sample; selectedCount: 5 }
    BulkPanel { anchors.fill: parent; model: sample.app }
}
