import QtQuick
import Quillmere

// A one-point separator: horizontal by default, of free length.
Rectangle {
    property bool vertical: false

    implicitWidth: vertical ? 1 : 0
    implicitHeight: vertical ? 0 : 1
    color: Theme.separator
}
