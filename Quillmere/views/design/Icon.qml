import QtQuick
import Quillmere

// A symbol by name (see symbols.txt), drawn in one colour in a `size` square.
// An unknown name draws nothing.
Image {
    id: icon

    property string name
    property color color: Theme.primaryText
    property real size: 16

    width: size
    height: size
    fillMode: Image.PreserveAspectFit
    smooth: true
    source: DesignImages.symbolSource(name, color, size, DesignImages.pixelRatio)
    Accessible.ignored: true
}
