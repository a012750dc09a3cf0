import QtQuick
import Quillmere

// The body of a modal sheet: the window background on the popups' surface.
PopupSurface {
    radius: Units.radiusSheet
    color: Theme.windowBackground
    blur: 20
    offsetY: 8
}
