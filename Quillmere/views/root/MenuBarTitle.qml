import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// A title of the main window's menu bar in the menus' one look: its text in
// the theme's text colour on the menus' own highlight (MenuHighlight) while
// its menu is open or the pointer or the keyboard is on it.
Controls.MenuBarItem {
    id: title

    leftPadding: Units.m
    rightPadding: Units.m
    topPadding: Units.xxs
    bottomPadding: Units.xxs
    font: Typography.text

    contentItem: Text {
        text: title.text
        textFormat: Text.PlainText
        font: title.font
        color: title.enabled ? Theme.primaryText : Theme.tertiaryText
        verticalAlignment: Text.AlignVCenter
    }
    background: MenuHighlight {
        implicitHeight: Units.controlHeightSmall
        active: title.highlighted
    }
}
