import QtQuick
import Quillmere

// The theme colour an answer's view model names by role: "danger",
// "accent", "success", anything else the tertiary text.
QtObject {
    property string role
    readonly property color color: role === "danger" ? Theme.danger
                                 : role === "accent" ? Theme.accent
                                 : role === "success" ? Theme.success
                                 : Theme.tertiaryText
}
