import QtQuick
import Quillmere

// The thread assistant panel with no conversation open: its hint alone.
Rectangle {
    color: Theme.textBackground
    width: 300
    height: 240

    ThreadAssistantPanel {
        anchors.fill: parent
    }
}
