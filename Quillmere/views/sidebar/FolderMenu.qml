import QtQml
import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The menu of one folder row: a folder inside it, rename, colour, delete.
Controls.Menu {
    id: menu

    required property FoldersSectionModel folders
    // A folder row of the folders section model.
    property var folder: ({})

    Controls.MenuItem {
        text: menu.folder.newInsideTitle
        onTriggered: menu.folders.newFolderInside(menu.folder.id)
    }
    Controls.MenuItem {
        text: "Rename\u2026"
        onTriggered: menu.folders.rename(menu.folder.id)
    }
    Controls.Menu {
        id: colours
        title: "Colour"
        Controls.MenuItem {
            text: "None"
            onTriggered: menu.folders.setColor(menu.folder.id, "")
        }
        Controls.MenuSeparator {}
        Instantiator {
            model: menu.folders.colorChoices
            delegate: Controls.MenuItem {
                required property var modelData
                text: modelData.title
                onTriggered: menu.folders.setColor(menu.folder.id, modelData.name)
            }
            onObjectAdded: (index, item) => colours.insertItem(index + 2, item)
            onObjectRemoved: (index, item) => colours.removeItem(item)
        }
    }
    Controls.MenuSeparator {}
    Controls.MenuItem {
        text: menu.folder.deleteTitle
        onTriggered: menu.folders.requestDelete(menu.folder.id)
    }
}
