import QtQml
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// What the reader shows while several conversations are selected: a stack
// of envelopes, how many there are, and buttons that act on all of them.
//
//   BulkPanel { model: app }
Item {
    id: panel

    property AppModel model
    readonly property alias bulk: bulk

    objectName: "bulkPanel"

    BulkPanelModel {
        id: bulk
        app: panel.model
    }

    ColumnLayout {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -20  // 40 points of padding below
        spacing: Units.xxl

        // Up to three envelope cards fanned out, the envelope symbol on top.
        Item {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 170
            implicitHeight: 120
            Repeater {
                model: bulk.cardCount
                Item {
                    required property int index
                    anchors.centerIn: parent
                    anchors.verticalCenterOffset: -4 * index
                    width: 150
                    height: 96
                    rotation: (index - 1) * 4
                    Shadow {
                        anchors.fill: parent
                        radius: Units.radiusCard
                        strength: 0.05
                        blur: 3
                        offsetY: 1
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: Units.radiusCard
                        color: Theme.textBackground
                        border.width: Units.hairline
                        border.color: Theme.separator
                        antialiasing: true
                    }
                }
            }
            Icon {
                anchors.centerIn: parent
                name: "envelope.fill"
                size: 26
                color: Theme.tertiaryText
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: Units.xs
            Text {
                objectName: "bulkCount"
                Layout.alignment: Qt.AlignHCenter
                text: bulk.countText
                textFormat: Text.PlainText
                font: Typography.title2
                color: Theme.primaryText
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Press Esc to clear the selection."
                font: Typography.text
                color: Theme.tertiaryText
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: Units.s
            BulkButton {
                objectName: "bulkArchive"
                primary: true
                symbol: "archivebox"
                text: "Archive"
                onClicked: bulk.archive()
            }
            BulkButton {
                objectName: "bulkDelete"
                symbol: "trash"
                text: "Delete"
                onClicked: bulk.moveToTrash()
            }
            BulkButton {
                objectName: "bulkMark"
                symbol: bulk.markSymbol
                text: bulk.markTitle
                onClicked: bulk.toggleRead()
            }
            BulkButton {
                objectName: "bulkStar"
                symbol: "star"
                text: "Star"
                onClicked: bulk.star()
            }
            BulkButton {
                id: moveTo
                objectName: "bulkMoveTo"
                visible: bulk.folders.length > 0
                symbol: "folder"
                text: "Move To"
                onClicked: folderMenu.popup(moveTo, 0, moveTo.height + 4)
                PopupMenu {
                    id: folderMenu
                    Instantiator {
                        model: bulk.folders
                        delegate: PopupMenuItem {
                            required property var modelData
                            text: modelData.title
                            onTriggered: bulk.moveTo(modelData.index)
                        }
                        onObjectAdded: (index, item) => folderMenu.insertItem(index, item)
                        onObjectRemoved: (index, item) => folderMenu.removeItem(item)
                    }
                }
            }
        }
    }
}
