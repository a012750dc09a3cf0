import QtQuick
import Quillmere

// The body of a modal sheet: the window background on the popups' surface.
PopupSurface {
    radius: 12
    color: Theme.windowBackground
    blur: 20
    offsetY: 8
}
