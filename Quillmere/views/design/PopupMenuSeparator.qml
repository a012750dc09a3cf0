import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// A divider between groups of a menu, in the menus' one look.
Controls.MenuSeparator {
    topPadding: 4
    bottomPadding: 4
    leftPadding: 10
    rightPadding: 10
    contentItem: Hairline {}
}
