import QtQuick
import QtQuick.Layouts
import Quillmere

// Text fields at rest, focused, invalid and both; form fields with help and error.
Rectangle {
    color: Theme.windowBackground
    width: 620
    height: column.implicitHeight + 48

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 22

        GridLayout {
            columns: 2
            columnSpacing: Units.xxxl
            rowSpacing: 22
            FieldStyle { placeholderText: "At rest"; Layout.preferredWidth: 260 }
            FieldStyle { text: "Focused"; isFocused: true; Layout.preferredWidth: 260 }
            FieldStyle { text: "not an address"; isInvalid: true; Layout.preferredWidth: 260 }
            FieldStyle { text: "Focused and invalid"; isFocused: true; isInvalid: true; Layout.preferredWidth: 260 }
            FieldStyle { placeholderText: "Height 38"; fieldHeight: Units.controlHeightLarge; Layout.preferredWidth: 260 }
            FieldStyle { text: "Focused, outlined (search)"; isFocused: true; outlinesFocus: true; Layout.preferredWidth: 260 }
        }
        Hairline { Layout.fillWidth: true }
        RowLayout {
            spacing: Units.xxxl
            FormField {
                objectName: "formWithHelp"
                Layout.preferredWidth: 260
                Layout.alignment: Qt.AlignTop
                label: "Email address"
                help: "The address you sign in with."
                FieldStyle { width: 260; placeholderText: "you@example.com" }
            }
            FormField {
                objectName: "formWithError"
                Layout.preferredWidth: 260
                Layout.alignment: Qt.AlignTop
                label: "Password"
                help: "Hidden by the error."
                error: "That password didn't work."
                FieldStyle { width: 260; text: "••••••••"; isInvalid: true }
            }
        }
    }
}
