import QtQuick
import Quillmere
import QuillmereScreens

// Two conversations selected: two cards.
Rectangle {
    readonly property bool settled: sample.ready
    color: Theme.textBackground
    width: 760
    height: 520
    MessageSample { id: sample; selectedCount: 2 }
    BulkPanel { anchors.fill: parent; model: sample.app }
}
