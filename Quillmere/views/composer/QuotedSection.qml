import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The quoted earlier message: folded behind "Show quoted text"; unfolded,
// a read-only box at most 140 points tall whose text can be selected and
// copied.
Column {
    id: section

    required property ComposerViewModel composer

    objectName: "quotedSection"
    spacing: Units.s

    PlainPointerButtonStyle {
        id: toggle
        objectName: "quoteToggle"
        focusPolicy: Qt.TabFocus
        leftPadding: Units.s
        rightPadding: Units.s
        implicitHeight: 22
        onClicked: section.composer.showsQuote = !section.composer.showsQuote
        contentItem: Row {
            spacing: Units.xs
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "ellipsis"
                size: Units.iconXxs
                color: Theme.tertiaryText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: section.composer.showsQuote ? "Hide quoted text" : "Show quoted text"
                textFormat: Text.PlainText
                font: Typography.footnote
                color: Theme.tertiaryText
            }
        }
        background: Rectangle {
            radius: Units.radiusChip
            color: Theme.hoverFill
        }
    }

    // A Flickable sized by the text, not a ScrollView: a ScrollView keeps the
    // content height the text had when first wrapped, before the box had its
    // width, and scrolls on into a long blank run below the quote.
    Flickable {
        objectName: "quoteBox"
        visible: section.composer.showsQuote
        width: section.width
        height: Math.min(140, quoteText.implicitHeight)
        clip: true
        contentWidth: width
        contentHeight: quoteText.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        Controls.ScrollBar.vertical: Controls.ScrollBar {}
        TextEdit {
            id: quoteText
            objectName: "quoteText"
            width: parent.width
            text: section.composer.quote
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font: Typography.small
            color: Theme.tertiaryText
            selectionColor: Theme.accentFill
            selectedTextColor: Theme.primaryText
        }
    }
}
