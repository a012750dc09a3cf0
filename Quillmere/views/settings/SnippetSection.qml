import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// One snippet of the Snippets pane: its name with the delete button, and
// its text. The fields start from the stored snippet and then hand every
// change to the pane's model; they are the only editors of it while the
// pane is open.
SettingsSection {
    id: section

    required property var snippets
    required property string snippetID

    SettingsRow {
        label: "Name"
        Row {
            spacing: Units.s
            FieldStyle {
                id: nameField
                objectName: "snippetName"
                anchors.verticalCenter: parent.verticalCenter
                width: 300
                fieldHeight: Units.controlHeight
                font: Typography.text
                onTextEdited: section.snippets.setName(section.snippetID, text)
            }
            IconButton {
                objectName: "deleteSnippetButton"
                anchors.verticalCenter: parent.verticalCenter
                symbol: "trash"
                label: "Delete snippet"
                size: 24
                onClicked: section.snippets.remove(section.snippetID)
            }
        }
    }
    SettingsTextRow {
        Rectangle {
            width: parent.width
            height: 112 + 12
            radius: Units.radiusControl
            color: Theme.textBackground
            border.width: Units.hairline
            border.color: Theme.separator

            ScrollView {
                anchors.fill: parent
                anchors.margins: Units.xs
                ScrollBar.vertical.policy: ScrollBar.AlwaysOff
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                TextArea {
                    id: textArea
                    objectName: "snippetText"
                    padding: 0
                    wrapMode: TextEdit.Wrap
                    font: Typography.text
                    color: Theme.primaryText
                    selectionColor: Theme.accentFill
                    selectedTextColor: Theme.primaryText
                    background: null
                    // Tab goes on through the pane, as in every other field:
                    // a tab character typed here would hold the keyboard.
                    Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    onTextChanged: if (section.started) section.snippets.setText(section.snippetID, text)
                }
            }
        }
    }

    property bool started: false
    Component.onCompleted: {
        const stored = snippets.snippet(snippetID)
        nameField.text = stored.name || ""
        textArea.text = stored.text || ""
        started = true
    }
}
