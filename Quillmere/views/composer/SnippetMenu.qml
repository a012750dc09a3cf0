import QtQml
import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The snippet menu: one entry per stored snippet, inserted over the
// editor's selection, then "Edit Snippets…" (the settings window).
PlainPointerButtonStyle {
    id: control

    required property ComposerViewModel composer
    readonly property alias menu: menu

    objectName: "snippetMenu"
    implicitWidth: 28
    implicitHeight: Units.controlHeight
    focusPolicy: Qt.TabFocus
    Accessible.name: "Snippets"
    Controls.ToolTip.text: "Insert a snippet"
    Controls.ToolTip.visible: hovered && !menu.visible
    Controls.ToolTip.delay: 600
    onClicked: menu.toggleUnder(control, 4)

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: "text.badge.plus"
            size: Units.iconM
            color: Theme.secondaryText
        }
    }

    ComposerMenu {
        id: menu
        objectName: "snippetMenuItems"

        ComposerMenuItem {
            objectName: "noSnippets"
            text: "No snippets yet"
            enabled: false
            visible: control.composer.snippets.length === 0
            height: visible ? implicitHeight : 0
        }
        Instantiator {
            model: control.composer.snippets
            delegate: ComposerMenuItem {
                required property var modelData
                text: modelData.name
                onTriggered: control.composer.insertSnippet(modelData.id)
            }
            // After the "No snippets yet" line.
            onObjectAdded: (index, item) => { if (menu) menu.insertItem(index + 1, item) }
            onObjectRemoved: (index, item) => { if (menu) menu.removeItem(item) }
        }
        PopupMenuSeparator {}
        ComposerMenuItem {
            objectName: "editSnippets"
            text: "Edit Snippets\u2026"
            onTriggered: {
                const window = control.Window.window
                if (window && typeof window.settingsRequested === "function") window.settingsRequested()
            }
        }
    }
}
