import QtQuick
import QtQuick.Layouts
import Quillmere

// The Snippets pane: one section per snippet with its name and text, each
// keystroke stored at once through SnippetSettingsModel, then "Add Snippet".
SettingsForm {
    id: pane

    required property var model
    readonly property alias snippets: snippetModel

    objectName: "snippetSettings"

    SnippetSettingsModel {
        id: snippetModel
        app: pane.model
    }

    Repeater {
        model: snippetModel.ids
        delegate: SnippetSection {
            required property string modelData
            snippets: snippetModel
            snippetID: modelData
        }
    }

    SettingsSection {
        footer: "Insert snippets from the composer's snippet button. {first_name} and {name} become the recipient's name; {my_name}, {my_first_name} and {date} are filled in too."

        SettingsTextRow {
            PrimaryButtonStyle {
                objectName: "addSnippetButton"
                text: "Add Snippet"
                size: ButtonSize.Small
                onClicked: snippetModel.add()
            }
        }
    }
}
