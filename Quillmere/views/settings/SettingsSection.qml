import QtQuick
import QtQuick.Layouts
import Quillmere

// One section of a grouped form: an optional header, its rows in a card
// with hairlines between them, and an optional footer. Heights follow by
// bindings rather than a layout of their own, so that a row growing (an
// error line appearing) moves what is below it at once.
Item {
    id: section

    property string header
    property string footer
    default property alias rows: rowColumn.data

    Layout.fillWidth: true
    implicitHeight: footerText.visible ? footerText.y + footerText.height : card.y + card.height

    Text {
        id: headerText
        objectName: "sectionHeader"
        visible: section.header.length > 0
        width: parent.width
        leftPadding: Units.xxxs
        text: section.header
        textFormat: Text.PlainText
        font: Typography.textSemibold
        color: Theme.primaryText
        Accessible.role: Accessible.Heading
    }
    Card {
        id: card
        y: headerText.visible ? headerText.implicitHeight + 6 : 0
        width: parent.width
        height: rowColumn.implicitHeight
        radius: Units.radiusControl

        ColumnLayout {
            id: rowColumn
            width: parent.width
            spacing: 0
        }
    }
    Text {
        id: footerText
        objectName: "sectionFooter"
        visible: section.footer.length > 0
        y: card.y + card.height + 6
        width: parent.width
        leftPadding: Units.xxxs
        rightPadding: Units.xxxs
        text: section.footer
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: Typography.lineHeight(font)
        font: Typography.footnote
        color: Theme.secondaryText
    }
}
