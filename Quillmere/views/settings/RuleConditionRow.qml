import QtQuick
import QtQuick.Layouts
import Quillmere

// One condition of the rule editor: field, match, value and, while the
// rule has two or more, the remove button. The row's controls read the
// editor's conditions at `row`; the text field keeps its own text while
// the user types (the same value coming back leaves the cursor alone).
SettingsTextRow {
    id: conditionRow

    required property var editor
    required property int row
    readonly property var condition: editor && row < editor.conditions.length ? editor.conditions[row] : ({})

    RowLayout {
        width: parent.width
        spacing: Units.s

        PickerField {
            objectName: "conditionField"
            Layout.preferredWidth: 150
            model: conditionRow.editor ? conditionRow.editor.fieldOptions : []
            textRole: "title"
            currentIndex: conditionRow.condition.fieldIndex ?? 0
            onActivated: index => conditionRow.editor.setConditionField(conditionRow.row, index)
        }
        PickerField {
            objectName: "conditionMatch"
            Layout.preferredWidth: 130
            model: conditionRow.editor ? conditionRow.editor.matchOptions : []
            textRole: "title"
            currentIndex: conditionRow.condition.matchIndex ?? 0
            onActivated: index => conditionRow.editor.setConditionMatch(conditionRow.row, index)
        }
        FieldStyle {
            objectName: "conditionValue"
            Layout.fillWidth: true
            fieldHeight: Units.controlHeight
            font: Typography.text
            placeholderText: conditionRow.condition.placeholder ?? ""
            text: conditionRow.condition.value ?? ""
            onTextEdited: conditionRow.editor.setConditionValue(conditionRow.row, text)
        }
        PlainPointerButtonStyle {
            objectName: "removeConditionButton"
            visible: conditionRow.editor && conditionRow.editor.canRemoveConditions
            Accessible.name: "Remove condition"
            contentItem: Icon {
                name: "minus.circle"
                size: Units.iconL
                color: Theme.secondaryText
            }
            onClicked: conditionRow.editor.removeCondition(conditionRow.condition.id)
        }
    }
}
