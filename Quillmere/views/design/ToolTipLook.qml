import QtQuick
import QtQuick.Templates as T
import Quillmere

// The one tooltip of a window (what every item's attached ToolTip shows):
// the design's popup surface with the theme's text, in place of the
// controls style's own box, in both appearances. Long texts wrap.
T.ToolTip {
    id: tip

    // Past this width a text wraps.
    readonly property real widest: 320

    objectName: "toolTip"
    x: parent ? Math.round((parent.width - implicitWidth) / 2) : 0
    y: -implicitHeight - Units.xxs
    implicitWidth: Math.min(widest, Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                                            contentWidth + leftPadding + rightPadding))
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    margins: Units.s
    topPadding: Units.xs
    bottomPadding: Units.xs
    leftPadding: Units.s
    rightPadding: Units.s
    font: Typography.footnote
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: tip.font
        color: Theme.primaryText
        wrapMode: Text.Wrap
    }
    background: PopupSurface {
        // The box follows its text; the surface's default size is a menu's.
        implicitWidth: 0
        implicitHeight: 0
        radius: Units.radiusSmall
        blur: 8
        offsetY: 2
    }
}
