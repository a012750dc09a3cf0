import QtQuick
import QtQuick.Layouts
import Quillmere

// The rounded panel that holds the whole composer, top to bottom: the
// header (docked header, or the From row of the full style), To, Cc and
// Bcc, Subject (full style only), the body, the quoted text, attachments,
// the AI writer bar and the bottom bar.
FocusScope {
    id: card

    required property ComposerViewModel composer
    readonly property bool full: composer.isFull
    // The narrowest the card can be with its whole bottom bar in it.
    readonly property real minimumWidth: bottomBar.minimumWidth + 24 + 2

    objectName: "composerCard"
    implicitWidth: 480
    implicitHeight: content.implicitHeight

    Rectangle {
        anchors.fill: parent
        radius: Units.radiusSheet
        color: Theme.textBackground
        border.width: Units.hairline
        border.color: Theme.separator
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 1
        spacing: 0
        // Rows that cannot shrink further (the bottom bar in a very narrow
        // window) end at the card's edge instead of drawing past it.
        clip: width < implicitWidth

        // 1. Header.
        DockedHeader {
            Layout.fillWidth: true
            visible: !card.full
            composer: card.composer
        }
        Hairline { Layout.fillWidth: true; visible: !card.full }
        ComposerFieldRow {
            objectName: "fromRow"
            Layout.fillWidth: true
            visible: card.full && card.composer.hasFromChoices
            caption: "From"
            FromPicker {
                anchors.verticalCenter: parent.verticalCenter
                composer: card.composer
            }
        }
        Hairline { Layout.fillWidth: true; visible: card.full && card.composer.hasFromChoices }

        // 2. To.
        ComposerFieldRow {
            objectName: "toRow"
            Layout.fillWidth: true
            caption: "To"
            error: card.composer.recipientError
            ToField {
                composer: card.composer
            }
        }

        // 3. Cc and Bcc.
        Hairline { Layout.fillWidth: true; visible: card.composer.showsCc }
        ComposerFieldRow {
            objectName: "ccRow"
            Layout.fillWidth: true
            visible: card.composer.showsCc
            caption: "Cc"
            RecipientField {
                composer: card.composer
                caption: "Cc"
                field: "cc"
                text: card.composer.cc
                onTextEdited: card.composer.cc = text
            }
        }
        Hairline { Layout.fillWidth: true; visible: card.composer.showsCc }
        ComposerFieldRow {
            objectName: "bccRow"
            Layout.fillWidth: true
            visible: card.composer.showsCc
            caption: "Bcc"
            RecipientField {
                composer: card.composer
                caption: "Bcc"
                field: "bcc"
                text: card.composer.bcc
                onTextEdited: card.composer.bcc = text
            }
        }

        // 4. Subject, full style only.
        Hairline { Layout.fillWidth: true; visible: card.full }
        ComposerFieldRow {
            objectName: "subjectRow"
            Layout.fillWidth: true
            visible: card.full
            caption: "Subject"
            RecipientField {
                composer: card.composer
                caption: "Subject"
                field: "subject"
                placeholder: "What's it about?"
                text: card.composer.subject
                onTextEdited: card.composer.subject = text
            }
        }

        // 5, 6. The body.
        Hairline { Layout.fillWidth: true }
        ComposerBody {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: card.full
            Layout.minimumHeight: body.floorHeight
            Layout.maximumHeight: body.maximumHeight
            Layout.preferredHeight: body.implicitHeight
            composer: card.composer
        }

        // 7. The quoted text's place (while the draft has a quote).
        Item {
            objectName: "quoteSlot"
            Layout.fillWidth: true
            visible: card.composer.quote.length > 0
            implicitHeight: quoted.implicitHeight + 12
            QuotedSection {
                id: quoted
                x: 16
                width: parent.width - 32
                composer: card.composer
            }
        }
        // 8. The attachment chips' place (while the draft has attachments).
        AttachmentChips {
            objectName: "attachmentsSlot"
            Layout.fillWidth: true
            visible: card.composer.attachmentCount > 0
            composer: card.composer
            onKeyboardLeft: bottomBar.takeKeyboardAtAttach()
        }

        // 9. The AI writer bar.
        AIBarContainer {
            Layout.fillWidth: true
            composer: card.composer
            AIWriterBar {
                Layout.fillWidth: true
                composer: card.composer
            }
        }

        // The attachment error, when the bar has no room for it.
        ElidedText {
            objectName: "attachmentErrorLine"
            Layout.fillWidth: true
            Layout.leftMargin: Units.xl
            Layout.rightMargin: Units.xl
            Layout.bottomMargin: Units.s
            visible: card.composer.attachmentError.length > 0 && !bottomBar.errorFits
            text: card.composer.attachmentError
            font: Typography.small
            color: Theme.danger
            wrapMode: Text.WordWrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font)
            maximumLineCount: 2
        }

        // 10, 11. The bottom bar.
        Hairline { Layout.fillWidth: true }
        ComposerBottomBar {
            id: bottomBar
            Layout.fillWidth: true
            Layout.fillHeight: false
            Layout.preferredHeight: 54
            Layout.minimumHeight: 54
            Layout.maximumHeight: 54
            Layout.leftMargin: Units.l
            Layout.rightMargin: Units.l
            composer: card.composer
        }
    }
}
