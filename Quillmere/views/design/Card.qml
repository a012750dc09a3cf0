import QtQuick
import Quillmere

// The card look: content on the text background in a rounded rectangle with
// a 1-point separator outline and a faint shadow one point down.
Item {
    id: card

    property real padding: 0
    property real radius: Units.radiusCard
    default property alias content: body.data

    // From the content's natural sizes, over the span its items take as
    // placed (an item's offset is no part of it). Not from its extent
    // (childrenRect): content laid out to the card's width would make the
    // card's natural width follow its width, a loop wherever nothing else
    // sizes the card.
    implicitWidth: contentSpan(true) + 2 * padding
    implicitHeight: contentSpan(false) + 2 * padding

    function contentSpan(horizontal) {
        let start = Infinity, end = -Infinity
        for (let i = 0; i < body.children.length; ++i) {
            const child = body.children[i]
            const at = horizontal ? child.x : child.y
            start = Math.min(start, at)
            end = Math.max(end, at + (horizontal ? child.implicitWidth : child.implicitHeight))
        }
        return end > start ? end - start : 0
    }

    Shadow {
        anchors.fill: parent
        radius: card.radius
        blur: 2
        strength: 0.035
        offsetY: 1
    }
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: Theme.textBackground
    }
    Item {
        id: body
        anchors.fill: parent
        anchors.margins: card.padding
    }
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: "transparent"
        border.width: Units.hairline
        border.color: Theme.separator
    }
}
