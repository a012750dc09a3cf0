import QtQuick
import QtQuick.Layouts
import Quillmere

// Every button style at rest, hovered, pressed and disabled.
Rectangle {
    color: Theme.windowBackground
    width: grid.implicitWidth + 48
    height: grid.implicitHeight + 48

    component Caption: Text {
        font: Typography.meta
        color: Theme.tertiaryText
        Layout.preferredWidth: 150
    }

    GridLayout {
        id: grid
        x: 24
        y: 24
        columns: 5
        columnSpacing: Units.xxxl
        rowSpacing: 18

        Caption { text: "" }
        Caption { text: "at rest" }
        Caption { text: "hovered" }
        Caption { text: "pressed" }
        Caption { text: "disabled" }

        Caption { text: "Primary small" }
        PrimaryButtonStyle { text: "Send"; size: ButtonSize.Small }
        PrimaryButtonStyle { text: "Send"; size: ButtonSize.Small; hovering: true }
        PrimaryButtonStyle { text: "Send"; size: ButtonSize.Small; down: true }
        PrimaryButtonStyle { text: "Send"; size: ButtonSize.Small; enabled: false }

        Caption { text: "Primary regular" }
        PrimaryButtonStyle { text: "Send"; objectName: "primaryRegular" }
        PrimaryButtonStyle { text: "Send"; hovering: true }
        PrimaryButtonStyle { text: "Send"; down: true }
        PrimaryButtonStyle { text: "Send"; enabled: false }

        Caption { text: "Primary large" }
        PrimaryButtonStyle { text: "Continue"; size: ButtonSize.Large }
        PrimaryButtonStyle { text: "Continue"; size: ButtonSize.Large; hovering: true }
        PrimaryButtonStyle { text: "Continue"; size: ButtonSize.Large; down: true }
        PrimaryButtonStyle { text: "Continue"; size: ButtonSize.Large; enabled: false }

        Caption { text: "Primary destructive" }
        PrimaryButtonStyle { text: "Delete"; destructive: true }
        PrimaryButtonStyle { text: "Delete"; destructive: true; hovering: true }
        PrimaryButtonStyle { text: "Delete"; destructive: true; down: true }
        PrimaryButtonStyle { text: "Delete"; destructive: true; enabled: false }

        Caption { text: "Secondary" }
        SecondaryButtonStyle { text: "Cancel" }
        SecondaryButtonStyle { text: "Cancel"; hovering: true }
        SecondaryButtonStyle { text: "Cancel"; down: true }
        SecondaryButtonStyle { text: "Cancel"; enabled: false }

        Caption { text: "Secondary destructive" }
        SecondaryButtonStyle { text: "Remove"; destructive: true }
        SecondaryButtonStyle { text: "Remove"; destructive: true; hovering: true }
        SecondaryButtonStyle { text: "Remove"; destructive: true; down: true }
        SecondaryButtonStyle { text: "Remove"; destructive: true; enabled: false }

        Caption { text: "Secondary small / large" }
        SecondaryButtonStyle { text: "Cancel"; size: ButtonSize.Small }
        SecondaryButtonStyle { text: "Cancel"; size: ButtonSize.Large }
        Item { width: 1; height: 1 }
        Item { width: 1; height: 1 }

        Caption { text: "Ghost small" }
        GhostButtonStyle { text: "Cancel Reminder"; size: ButtonSize.Small }
        GhostButtonStyle { text: "Cancel Reminder"; size: ButtonSize.Small; hovering: true }
        GhostButtonStyle { text: "Cancel Reminder"; size: ButtonSize.Small; down: true }
        GhostButtonStyle { text: "Cancel Reminder"; size: ButtonSize.Small; enabled: false }

        Caption { text: "Ghost regular (accent)" }
        GhostButtonStyle { text: "Show all"; color: Theme.accentText }
        GhostButtonStyle { text: "Show all"; color: Theme.accentText; hovering: true }
        GhostButtonStyle { text: "Show all"; color: Theme.accentText; down: true }
        GhostButtonStyle { text: "Show all"; color: Theme.accentText; enabled: false }

        Caption { text: "Icon button (22)" }
        IconButton { symbol: "xmark"; label: "Close summary"; size: 22 }
        IconButton { symbol: "xmark"; label: "Close summary"; size: 22; hovering: true }
        IconButton { symbol: "xmark"; label: "Close summary"; size: 22; down: true }
        IconButton { symbol: "xmark"; label: "Close summary"; size: 22; enabled: false }

        Caption { text: "Icon button, accent tint" }
        IconButton { symbol: "star.fill"; label: "Star"; tint: Theme.accent }
        IconButton { symbol: "star.fill"; label: "Star"; tint: Theme.accent; hovering: true }
        IconButton { symbol: "star.fill"; label: "Star"; tint: Theme.accent; down: true }
        IconButton { symbol: "star.fill"; label: "Star"; tint: Theme.accent; enabled: false }

        Caption { text: "Plain pointer" }
        PlainPointerButtonStyle { contentItem: Text { text: "Summarize"; font: Typography.smallMedium; color: Theme.accentText } }
        Item { width: 1; height: 1 }
        PlainPointerButtonStyle { down: true; contentItem: Text { text: "Summarize"; font: Typography.smallMedium; color: Theme.accentText } }
        Item { width: 1; height: 1 }
    }
}
