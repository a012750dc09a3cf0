import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The More menu: actions on the whole list, in two sections.
ListMenu {
    id: menu

    required property AppModel model
    required property ThreadListModel list

    objectName: "listActionsMenu"

    ListMenuItem {
        text: "Select All"
        onTriggered: menu.model.selectAll()
    }
    ListMenuItem {
        text: "Mark All as Read"
        onTriggered: menu.model.markAllRead()
    }
    ListMenuItem {
        text: "Archive Everything I've Read"
        onTriggered: menu.model.archiveRead()
    }
    PopupMenuSeparator {}
    ListMenuItem {
        text: "Triage This List"
        enabled: !menu.list.isEmpty
        onTriggered: menu.model.startTriage()
    }
    ListMenuItem {
        text: "Check for New Mail"
        onTriggered: menu.list.checkForNewMail()
    }
}
