import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The user's folders (labels on Gmail) in the sidebar: a heading that folds
// the section and makes a new folder, then per account an optional caption
// and the folders as an indented tree, each with its menu; deleting asks
// first.
ColumnLayout {
    id: section

    required property AppModel model

    objectName: "foldersSection"
    Layout.fillWidth: true
    spacing: 2

    FoldersSectionModel {
        id: sectionModel
        app: section.model
    }

    DisclosureHeading {
        objectName: "foldersHeading"
        title: sectionModel.title
        expanded: sectionModel.expanded
        plusLabel: sectionModel.plusLabel
        onToggled: sectionModel.toggleExpanded()
        onPlusClicked: sectionModel.newFolder()
    }

    Repeater {
        model: sectionModel.expanded ? sectionModel.groups : []
        delegate: ColumnLayout {
            id: group
            required property var modelData
            Layout.fillWidth: true
            spacing: 2

            Text {
                visible: group.modelData.caption.length > 0
                Layout.leftMargin: 10
                Layout.topMargin: 6
                Layout.fillWidth: true
                text: group.modelData.caption
                textFormat: Text.PlainText
                font: Typography.system(11.5, Font.Medium)
                color: Theme.tertiaryText
                elide: Text.ElideRight
            }
            Repeater {
                model: group.modelData.folders
                delegate: SidebarRow {
                    id: folderRow
                    required property var modelData
                    objectName: "folder-" + modelData.id
                    isSelected: modelData.isSelected
                    label: modelData.name
                    tooltip: modelData.displayPath
                    indent: modelData.indent
                    iconView: Component {
                        Icon {
                            name: folderRow.modelData.symbol
                            size: 13
                            color: Theme.folderColor(folderRow.modelData.colorName || folderRow.modelData.defaultColorName, Theme.dark)
                        }
                    }
                    onClicked: sectionModel.showFolder(modelData.id)
                    onContextRequested: {
                        folderMenu.folder = modelData
                        folderMenu.popup()
                    }
                }
            }
        }
    }

    // One menu for every folder row, given the row's folder when it opens.
    FolderMenu {
        id: folderMenu
        folders: sectionModel
    }

    Controls.Dialog {
        id: confirmation
        objectName: "deleteFolderDialog"
        parent: Controls.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        visible: sectionModel.isConfirmingDelete
        onClosed: sectionModel.cancelDelete()
        padding: 20
        background: Rectangle {
            radius: 12
            color: Theme.textBackground
            border.width: 1
            border.color: Theme.separator
        }
        contentItem: ColumnLayout {
            spacing: 8
            width: 300
            Text {
                objectName: "deleteFolderTitle"
                Layout.preferredWidth: 300
                text: sectionModel.deleteTitle
                textFormat: Text.PlainText
                font: Typography.system(13, Font.DemiBold)
                color: Theme.primaryText
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "deleteFolderMessage"
                Layout.preferredWidth: 300
                text: sectionModel.deleteMessage
                font: Typography.system(12)
                color: Theme.secondaryText
                wrapMode: Text.Wrap
            }
            RowLayout {
                Layout.topMargin: 12
                Layout.fillWidth: true
                spacing: 8
                Item { Layout.fillWidth: true }
                SecondaryButtonStyle {
                    text: "Cancel"
                    onClicked: confirmation.close()
                }
                PrimaryButtonStyle {
                    objectName: "deleteFolderConfirm"
                    text: sectionModel.deleteActionTitle
                    destructive: true
                    onClicked: sectionModel.confirmDelete()
                }
            }
        }
    }
}
