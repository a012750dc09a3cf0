import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The menus' one look, for every menu of the application: the shared
// surface (PopupSurface), a small inset, and plain items (PopupMenuItem)
// for the entries it makes itself, such as a submenu's title. It stays a
// margin inside the window, and keeps an icon column for every item when
// any item has a symbol or a tick.
Controls.Menu {
    id: menu

    readonly property bool reservesIconColumn: {
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i)
            if (entry && entry.icon !== undefined && (entry.icon.name.length > 0 || entry.checkable))
                return true
        }
        return false
    }

    // Whether a click on the menu's button gives the menu the keyboard
    // (toggleUnder). A menu over a text it acts on leaves it there, so the
    // text keeps its caret and selection.
    property bool takesKeyboardOnClick: true
    // The button whose key opened the menu: it has the keyboard back once
    // the menu closes, unless the chosen item sent it elsewhere.
    property Item keyboardOpener: null

    // Opens the menu `gap` under `opener`, or closes it when open. Opened
    // by a key on the opener the menu always takes the keyboard, for its
    // arrows and Return.
    function toggleUnder(opener, gap) {
        if (visible) {
            close()
            return
        }
        keyboardOpener = opener.activeFocus ? opener : null
        focus = takesKeyboardOnClick || keyboardOpener !== null
        popup(opener, 0, opener.height + gap)
    }
    onClosed: {
        const opener = keyboardOpener
        keyboardOpener = null
        if (!opener || !opener.visible) return
        // Closing, the menu left the keyboard to the window's content, which
        // holds the opener: it goes back to the opener. Elsewhere it stays.
        const now = opener.Window.activeFocusItem
        for (let up = opener; up; up = up.parent) {
            if (up === now || !now) {
                opener.forceActiveFocus(Qt.TabFocusReason)
                return
            }
        }
    }

    // Items reach the sides; their highlight is inset (MenuHighlight).
    leftPadding: 0
    rightPadding: 0
    topPadding: 5
    bottomPadding: 5
    margins: Units.s
    font: Typography.text
    background: PopupSurface {}
    delegate: PopupMenuItem {}
    // The style's list of items, marked as showing the keyboard's place
    // itself: by an item's highlight, and by nothing when no item can take
    // it (every one disabled). No ring goes round the whole menu (FocusRing).
    contentItem: ListView {
        readonly property bool drawsFocus: true
        implicitHeight: contentHeight
        model: menu.contentModel
        interactive: Window.window ? contentHeight + menu.topPadding + menu.bottomPadding > Window.window.height : false
        clip: true
        currentIndex: menu.currentIndex
        Controls.ScrollIndicator.vertical: Controls.ScrollIndicator {}
    }
}
