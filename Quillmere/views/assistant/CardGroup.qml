import QtQuick
import Quillmere

// "Needs you" or "Worth a look": a heading with the count, then one card
// per conversation of the group, in order. New cards grow in from below.
Column {
    id: group

    property string title
    property AnswerItemsModel items
    property AnswerViewModel answer
    // The card drawn hovered without a pointer (the screenshots).
    property string forceHoverID

    spacing: 8

    Row {
        spacing: 6
        SectionLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: group.title
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: group.items ? group.items.count : 0
            font: Typography.meta
            color: Theme.tertiaryText
        }
    }

    Repeater {
        model: group.items
        ItemCard {
            itemID: model.itemID
            name: model.name
            email: model.email
            unread: model.unread
            subject: model.subject
            note: model.note
            code: model.code
            tagTitle: model.tagTitle
            tagColor: model.tagColor
            tagSymbol: model.tagSymbol
            stripeOpacity: model.stripeOpacity
            dateText: model.dateText
            archived: model.archived
            accessibleLabel: model.accessibleLabel

            width: group.width
            forceHover: itemID === group.forceHoverID
            onOpen: group.answer.open(itemID)
            onReply: group.answer.reply(itemID)
            onArchive: group.answer.archive(itemID)
            onCopy: (code) => group.answer.copyCode(code)
        }
    }

    // The cards' own opacity is bound to their archived state, so only
    // their scale animates here.
    add: Transition {
        enabled: !Motion.reduced
        NumberAnimation { property: "scale"; from: 0.98; to: 1; duration: Motion.standardDuration }
    }
}
