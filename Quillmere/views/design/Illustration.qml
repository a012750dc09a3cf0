import QtQuick
import Quillmere

// A line illustration from the resources in the tertiary text colour, `width`
// wide; empty when the resource is missing.
Image {
    id: illustration

    property string name
    property real illustrationWidth: 112

    width: illustrationWidth
    height: DesignImages.illustrationHeight(name, illustrationWidth)
    fillMode: Image.PreserveAspectFit
    smooth: true
    source: DesignImages.illustrationSource(name, Theme.tertiaryText, illustrationWidth, DesignImages.pixelRatio)
    Accessible.ignored: true
}
