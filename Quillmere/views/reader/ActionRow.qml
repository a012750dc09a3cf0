import QtQuick
import QtQuick.Layouts
import Quillmere

// One suggested next step: its symbol (accent when the language model does
// the work), its title and a chevron; the whole row is clickable.
PlainPointerButtonStyle {
    id: row

    required property string symbol
    required property string title
    required property bool isAI

    leftPadding: Units.l
    rightPadding: Units.l
    // A title on two lines keeps clear of the card's edges; one line still
    // sits in the row's least height.
    topPadding: Units.s
    bottomPadding: Units.s
    implicitHeight: Math.max(38, implicitContentHeight + topPadding + bottomPadding)
    Accessible.name: title

    background: Rectangle {
        color: row.hovered ? Theme.subtleFill : "transparent"
    }

    // The title takes every point up to the chevron's gap, so that it wraps
    // only where it has to.
    contentItem: RowLayout {
        spacing: Units.s
        Item {
            Layout.rightMargin: Units.xxs
            implicitWidth: 18
            implicitHeight: 14
            Icon {
                anchors.centerIn: parent
                name: row.symbol
                size: 12.5
                color: row.isAI ? Theme.accent : Theme.secondaryText
            }
        }
        Text {
            Layout.fillWidth: true
            text: row.title
            textFormat: Text.PlainText
            font: Typography.text
            color: Theme.primaryText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font)
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Icon {
            Layout.preferredWidth: Units.iconXxs
            Layout.preferredHeight: Units.iconXxs
            name: "chevron.right"
            size: Units.iconXxs
            color: Theme.tertiaryText
        }
    }
}
