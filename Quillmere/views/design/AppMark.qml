import QtQuick
import Quillmere

// The application's mark in a `size` square, with a faint shadow from 40 points up.
Item {
    id: mark

    property real size: 64

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Shadow {
        anchors.fill: parent
        radius: mark.size * 0.22
        blur: 3
        strength: mark.size < 40 ? 0 : 0.12
        offsetY: 1.5
    }
    Image {
        objectName: "appMarkImage"
        anchors.fill: parent
        source: DesignImages.markSource(mark.size, DesignImages.pixelRatio)
        fillMode: Image.Stretch
        smooth: true
        mipmap: true
    }
}
