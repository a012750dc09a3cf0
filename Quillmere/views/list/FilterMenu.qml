import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The filter menu: "All mail" and the three filters, each ticked while on;
// the filters combine freely, "All mail" turns them all off.
ListMenu {
    id: menu

    required property AppModel model
    required property ThreadListModel list

    objectName: "filterMenu"

    ListMenuItem {
        text: "All mail"
        isSwitch: true
        isOn: !menu.model.hasFilters
        onSwitched: (on) => { if (on) menu.list.clearFilters() }
    }
    ListMenuItem {
        text: "Unread only"
        isSwitch: true
        isOn: menu.model.unreadOnly
        onSwitched: (on) => menu.model.unreadOnly = on
    }
    ListMenuItem {
        text: "Starred only"
        isSwitch: true
        isOn: menu.model.starredOnly
        onSwitched: (on) => menu.model.starredOnly = on
    }
    ListMenuItem {
        text: "With attachments"
        isSwitch: true
        isOn: menu.model.attachmentsOnly
        onSwitched: (on) => menu.model.attachmentsOnly = on
    }
}
