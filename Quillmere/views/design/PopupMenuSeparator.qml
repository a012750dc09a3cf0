import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// A divider between groups of a menu, in the menus' one look.
Controls.MenuSeparator {
    topPadding: Units.xxs
    bottomPadding: Units.xxs
    leftPadding: Units.m
    rightPadding: Units.m
    contentItem: Hairline {}
}
