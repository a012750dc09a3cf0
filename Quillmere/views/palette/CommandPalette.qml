import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The command palette over the whole window: a dimmed scrim and a floating
// panel near the top with the search row and the commands. Made afresh at
// every opening (the root view's loader), so it starts with an empty query,
// the first row highlighted and the keyboard in the field. The palette
// model decides the rows and runs them; this lays them out and passes keys.
Item {
    id: palette

    required property AppModel model
    // The "Open settings" command: the shell opens the settings window.
    signal settingsRequested()
    // A command ran, after the palette closed.
    signal commandRan()

    objectName: "commandPalette"
    Accessible.role: Accessible.Dialog
    Accessible.name: "Command palette"

    CommandPaletteModel {
        id: commands
        objectName: "commandPaletteModel"
        app: palette.model
        onSettingsRequested: palette.settingsRequested()
        onCommandRan: palette.commandRan()
        // The least scrolling that shows the highlighted row.
        onHighlightedChanged: list.positionViewAtIndex(highlighted, ListView.Contain)
    }

    Component.onCompleted: searchRow.focusField()

    // A click anywhere outside the panel closes the palette.
    Rectangle {
        objectName: "paletteScrim"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.28)
        Accessible.ignored: true
        MouseArea {
            anchors.fill: parent
            onClicked: commands.close()
        }
    }

    Item {
        id: panel
        objectName: "palettePanel"
        width: 580
        height: column.height
        y: 96
        anchors.horizontalCenter: parent.horizontalCenter

        PopupSurface {
            anchors.fill: parent
            radius: Units.radiusSheet
            blur: 30
            offsetY: 14
        }
        // Clicks between the rows stay in the panel.
        MouseArea { anchors.fill: parent }

        Column {
            id: column
            width: parent.width

            PaletteSearchRow {
                id: searchRow
                width: parent.width
                commands: commands
            }
            Hairline { width: parent.width }
            ListView {
                id: list
                objectName: "paletteList"
                width: parent.width
                height: Math.min(contentHeight + topMargin + bottomMargin, 360)
                topMargin: Units.s
                bottomMargin: Units.s
                leftMargin: Units.s
                rightMargin: Units.s
                spacing: Units.xxxs
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: commands.rows
                Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AsNeeded }
                delegate: PaletteRow {
                    width: list.width - list.leftMargin - list.rightMargin
                    isHighlighted: index === commands.highlighted
                    onClicked: commands.runRow(index)
                }
            }
        }
    }
}
