import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The account's colour on a row's picture: a dot of 0.3 times the picture
// with a 1.5-point ring, 2 points past its bottom trailing corner. Its help
// text is the account's name.
Rectangle {
    id: badge

    property real avatarSize: 34
    property string help
    property string accessibleName

    readonly property real diameter: avatarSize * 0.3
    x: avatarSize - diameter + 2
    y: avatarSize - diameter + 2
    width: diameter
    height: diameter
    radius: diameter / 2
    border.width: 1.5
    border.color: Theme.textBackground
    Accessible.role: Accessible.Graphic
    Accessible.name: accessibleName

    HoverHandler { id: badgeHover }
    Controls.ToolTip.text: help
    Controls.ToolTip.visible: badgeHover.hovered && help !== ""
    Controls.ToolTip.delay: 600
}
