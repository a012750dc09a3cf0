import QtQuick
import Quillmere

// A small section heading.
Text {
    font: Typography.sectionLabel
    color: Theme.tertiaryText
    Accessible.role: Accessible.Heading
}
