import QtQuick
import QtQuick.Layouts
import Quillmere

// A card of outgoing messages at the end of the sidebar: a heading and one
// row per message with its subject, a second line and its buttons.
Card {
    id: card

    property string heading
    property string headingSymbol
    property color headingColor: Theme.primaryText
    // A list model of the outbox cards model: id, subject, detail.
    property var rows: null
    property real rowSpacing: 3
    // Whether the second line is an error text (wrapping, three lines at most).
    property bool detailIsError: false
    // Button titles in order; clicking one emits buttonClicked(title, id).
    property var buttons: []
    signal buttonClicked(string title, var id)

    Layout.fillWidth: true
    visible: rows !== null && rows.count > 0
    padding: 0
    radius: Units.radiusCard
    implicitHeight: column.implicitHeight + 24

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: card.width - 24
        spacing: Units.s

        RowLayout {
            spacing: Units.xs
            Icon {
                name: card.headingSymbol
                size: Units.iconS
                color: card.headingColor
            }
            Text {
                objectName: "outboxHeading"
                text: card.heading
                textFormat: Text.PlainText
                font: Typography.footnoteSemibold
                color: card.headingColor
            }
        }

        Repeater {
            model: card.rows
            delegate: ColumnLayout {
                id: row
                required property var model
                Layout.fillWidth: true
                spacing: card.rowSpacing

                Text {
                    Layout.fillWidth: true
                    text: row.model.subject
                    textFormat: Text.PlainText
                    font: Typography.smallMedium
                    color: Theme.primaryText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    Layout.fillWidth: true
                    text: row.model.detail
                    textFormat: Text.PlainText
                    font: card.detailIsError ? Typography.caption : Typography.monospaced(10.5)
                    color: card.detailIsError ? Theme.secondaryText : Theme.tertiaryText
                    wrapMode: card.detailIsError ? Text.Wrap : Text.NoWrap
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Typography.lineHeight(font)
                    maximumLineCount: card.detailIsError ? 3 : 1
                    elide: Text.ElideRight
                }
                RowLayout {
                    Layout.leftMargin: -6
                    spacing: Units.xxxs
                    Repeater {
                        model: card.buttons
                        delegate: GhostButtonStyle {
                            required property string modelData
                            text: modelData
                            size: ButtonSize.Small
                            color: Theme.primaryText
                            onClicked: card.buttonClicked(modelData, row.model.id)
                        }
                    }
                }
            }
        }
    }
}
