import QtQuick
import QtQuick.Layouts
import Quillmere

// Cards, section labels, key caps, hairlines and the tokens' swatches.
Rectangle {
    color: Theme.windowBackground
    width: 680
    height: column.implicitHeight + 48

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 18

        SectionLabel { text: "Card" }
        RowLayout {
            spacing: Units.xxxl
            Card {
                objectName: "card"
                radius: Units.radiusCard
                Layout.preferredWidth: 280
                Layout.preferredHeight: 84
                Column {
                    x: 16; y: 14; spacing: Units.xs
                    Text { text: "Scheduled"; font: Typography.headline; color: Theme.primaryText }
                    Text { text: "Tomorrow at 08:00"; font: Typography.meta; color: Theme.secondaryText }
                }
            }
            Card {
                radius: Units.radiusSheet
                padding: Units.xl
                Row {
                    spacing: Units.l
                    Icon { name: "arrowshape.turn.up.left"; size: 13; color: Theme.tertiaryText; anchors.verticalCenter: parent.verticalCenter }
                    Text { text: "Reply to Ada…"; font: Typography.subheadline; color: Theme.placeholder }
                    Kbd { keys: "R" }
                }
            }
        }

        SectionLabel { text: "Key caps and hairlines" }
        RowLayout {
            spacing: Units.m
            Kbd { keys: "J" }
            Kbd { keys: "K" }
            Kbd { keys: "↩" }
            Kbd { keys: "Ctrl" }
            Kbd { keys: "Ctrl J" }
            Hairline { vertical: true; Layout.preferredHeight: 20 }
            Text { text: "0123456789 · 11:11 · 88:88"; font: Typography.meta; color: Theme.secondaryText }
        }
        Hairline { Layout.fillWidth: true }

        SectionLabel { text: "Colours" }
        Flow {
            Layout.fillWidth: true
            spacing: Units.s
            Repeater {
                model: ["windowBackground", "textBackground", "separator", "primaryText", "placeholder", "danger",
                        "secondaryText", "tertiaryText", "hoverFill", "subtleFill", "strongFill", "hairline", "border",
                        "ink", "onInk", "star", "success", "warning", "accent", "accentText", "accentFill", "accentSoftFill"]
                delegate: Column {
                    required property string modelData
                    spacing: 3
                    Rectangle {
                        width: 64; height: 28; radius: Units.radiusChip
                        color: Theme[modelData]
                        border.width: Units.hairline
                        border.color: Theme.border
                    }
                    Text { text: modelData; font: Typography.system(9); color: Theme.tertiaryText; width: 64; elide: Text.ElideRight }
                }
            }
        }
        SectionLabel { text: "Account colours 0 to 7, tones" }
        Row {
            spacing: Units.s
            Repeater {
                model: 8
                delegate: Rectangle { required property int index; width: 22; height: 22; radius: 11; color: Theme.accountColor(index, Theme.dark) }
            }
            Item { width: 16; height: 1 }
            Repeater {
                model: 5
                delegate: Text {
                    required property int index
                    text: ["neutral", "accent", "success", "warning", "danger"][index]
                    font: Typography.label
                    color: Theme.toneColors[index]
                }
            }
        }
        SectionLabel { text: "Typography" }
        Column {
            spacing: Units.xxs
            Text { text: "Display 34"; font: Typography.display; color: Theme.primaryText }
            Text { text: "Title 24 semibold"; font: Typography.title; color: Theme.primaryText }
            Text { text: "Title2 20 semibold"; font: Typography.title2; color: Theme.primaryText }
            Text { text: "Body 15 · Lead 15"; font: Typography.body; color: Theme.primaryText }
            Text { text: "Headline 13.5 semibold · Callout 13.5"; font: Typography.headline; color: Theme.primaryText }
            Text { text: "Label 13 medium"; font: Typography.label; color: Theme.primaryText }
            Text { text: "Small 12.5"; font: Typography.small; color: Theme.secondaryText }
            Text { text: "Meta 11.5 · 1 8 11 88"; font: Typography.meta; color: Theme.tertiaryText }
            Text { text: "KEYCAP 10.5"; font: Typography.keyCap; color: Theme.tertiaryText }
        }
    }
}
