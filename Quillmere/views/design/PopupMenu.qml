import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The menus' one look, for every menu of the application: the shared
// surface (PopupSurface), a small inset, and plain items (PopupMenuItem)
// for the entries it makes itself, such as a submenu's title.
Controls.Menu {
    // Items reach the sides; their highlight is inset (MenuHighlight).
    leftPadding: 0
    rightPadding: 0
    topPadding: 5
    bottomPadding: 5
    font: Typography.text
    background: PopupSurface {}
    delegate: PopupMenuItem {}
}
