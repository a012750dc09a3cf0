import QtQuick
import Quillmere

// A small section heading.
Text {
    textFormat: Text.PlainText
    font: Typography.sectionLabel
    color: Theme.tertiaryText
    Accessible.role: Accessible.Heading
}
