import QtQuick
import Quillmere

// "Needs you" or "Worth a look": a heading with the count, then one card
// per conversation of the group, in order.
Column {
    id: group

    property string title
    property AnswerItemsModel items
    property AnswerViewModel answer
    // The card drawn hovered without a pointer (the screenshots).
    property string forceHoverID
    // The answer's layout animation now: "", "spring" or "standard".
    property string layoutMotion
    readonly property int layoutDuration: layoutMotion === "spring" ? Motion.springDuration : Motion.standardDuration
    readonly property var layoutCurve: layoutMotion === "spring" ? Motion.springCurve : Motion.curve

    spacing: Units.s

    // A card gone from the answer fades out for this long before its row goes.
    Binding {
        target: group.items
        property: "leaveDuration"
        value: Motion.springDuration
    }

    Row {
        spacing: Units.xs
        SectionLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: group.title
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: group.items ? group.items.count : 0
            textFormat: Text.PlainText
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
            leaving: model.leaving
            leaveDuration: group.items ? group.items.leaveDuration : 0

            width: group.width
            forceHover: itemID === group.forceHoverID
            onOpen: group.answer.open(itemID)
            commands: group.answer ? group.answer.cardActions : []
            onRun: (action) => group.answer.runCardAction(itemID, action)
            onCopy: (code) => group.answer.copyCode(code)
        }
    }

    // A new card grows from 0.98, rises from its own height below and fades
    // in (under reduced motion it only fades); the cards below make way.
    // The fade runs on `appear`: a card's opacity follows its archived mark.
    add: Transition {
        id: arrival
        enabled: group.layoutMotion !== ""
        NumberAnimation {
            property: "appear"
            from: 0
            to: 1
            duration: group.layoutDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: group.layoutCurve
        }
        NumberAnimation {
            property: "scale"
            from: Motion.reduced ? 1 : 0.98
            to: 1
            duration: group.layoutDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: group.layoutCurve
        }
        NumberAnimation {
            property: "y"
            from: arrival.ViewTransition.destination.y
                  + (Motion.reduced || !arrival.ViewTransition.item ? 0 : arrival.ViewTransition.item.height)
            duration: group.layoutDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: group.layoutCurve
        }
    }
    move: Transition {
        enabled: group.layoutMotion !== "" && !Motion.reduced
        NumberAnimation {
            property: "y"
            duration: group.layoutDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: group.layoutCurve
        }
    }
}
