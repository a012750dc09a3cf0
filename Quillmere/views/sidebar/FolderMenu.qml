import QtQml
import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The menu of one folder row: a folder inside it, rename, colour, delete.
PopupMenu {
    id: menu

    required property FoldersSectionModel folders
    // A folder row of the folders section model.
    property var folder: ({})

    objectName: "folderMenu"

    PopupMenuItem {
        text: menu.folder.newInsideTitle
        onTriggered: menu.folders.newFolderInside(menu.folder.id)
    }
    PopupMenuItem {
        text: "Rename\u2026"
        onTriggered: menu.folders.rename(menu.folder.id)
    }
    PopupMenu {
        id: colours
        title: "Colour"
        PopupMenuItem {
            text: "None"
            onTriggered: menu.folders.setColor(menu.folder.id, "")
        }
        PopupMenuSeparator {}
        Instantiator {
            model: menu.folders.colorChoices
            delegate: PopupMenuItem {
                required property var modelData
                text: modelData.title
                onTriggered: menu.folders.setColor(menu.folder.id, modelData.name)
            }
            onObjectAdded: (index, item) => colours.insertItem(index + 2, item)
            onObjectRemoved: (index, item) => colours.removeItem(item)
        }
    }
    PopupMenuSeparator {}
    PopupMenuItem {
        text: menu.folder.deleteTitle
        onTriggered: menu.folders.requestDelete(menu.folder.id)
    }
}
