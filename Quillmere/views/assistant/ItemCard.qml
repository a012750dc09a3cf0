import QtQuick
import QtQuick.Layouts
import Quillmere

// One conversation an answer names: sender, tag pill, date, subject, the
// model's note and a live sign-in code with its copy button, on a card with
// the tag's stripe. A click opens it; while the pointer is over it, Reply
// and Archive sit in its corner. Archived from the answer, it stays in
// place at half opacity, reads "Archived" and offers no more buttons.
//
// The card is one accessible button with the spoken label its model gives;
// Qt Quick 6.4 cannot give it named actions, so its Reply and Archive are
// the two buttons, present only while shown.
Item {
    id: card

    property string itemID
    property string name
    property string email
    property bool unread: false
    property string subject
    property string note
    property string code
    property string tagTitle
    property string tagColor
    property string tagSymbol
    property real stripeOpacity: 0.3
    property string dateText
    property bool archived: false
    property string accessibleLabel
    // [{id, title, symbol}]: the buttons in its corner (Reply, Archive).
    property var commands: []
    // Draws the hovered look without a pointer (the screenshots).
    property bool forceHover: false
    // View state: the code was copied from this card; it stays for the card's life.
    property bool copied: false
    // How far the card has faded in as it arrives (its group animates it).
    property real appear: 1
    // Gone from the answer: the card fades out where it stands while what
    // follows takes its place (it takes no room), and takes no input. Back
    // in the answer before it is gone, it fades back.
    property bool leaving: false
    property int leaveDuration: Motion.springDuration
    property real presence: leaving ? 0 : 1
    Behavior on presence {
        NumberAnimation {
            duration: card.leaveDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Motion.springCurve
        }
    }

    readonly property bool hovering: hover.hovered || forceHover
    readonly property bool showsActions: hovering && !archived
    property bool actionsMade: false
    onShowsActionsChanged: if (showsActions) actionsMade = true
    Component.onCompleted: if (showsActions) actionsMade = true

    signal open()
    // One of `commands`, by id.
    signal run(string action)
    signal copy(string code)

    implicitHeight: content.implicitHeight + 22
    height: leaving ? 0 : implicitHeight
    opacity: (archived ? 0.5 : 1) * appear * presence
    enabled: !leaving
    Accessible.role: Accessible.Button
    Accessible.name: accessibleLabel
    Accessible.ignored: leaving
    Accessible.onPressAction: card.open()

    AnswerColor { id: tag; role: card.tagColor }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }

    // The card as drawn: its full height also while it leaves.
    Item {
        id: face
        width: card.width
        height: card.implicitHeight

        // Clicks anywhere outside the buttons open the conversation.
        MouseArea {
            anchors.fill: parent
            onClicked: card.open()
        }

        Rectangle {
            anchors.fill: parent
            radius: Units.radiusCard
            color: card.hovering ? Theme.subtleFill : Theme.textBackground
        }

        // The tag's stripe: rounded on the left with the card, square on the right.
        Item {
            width: 3
            height: parent.height
            clip: true
            Rectangle {
                width: 20
                height: parent.height
                radius: Units.radiusCard
                color: Qt.rgba(tag.color.r, tag.color.g, tag.color.b, card.stripeOpacity)
            }
        }

        RowLayout {
            id: content
            x: 15
            y: 11
            width: card.width - 27
            spacing: Units.l

            Avatar {
                Layout.alignment: Qt.AlignTop
                name: card.name
                email: card.email
                size: 32
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: Units.xxs

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Units.xs
                    // At its natural width, giving way (elided) only when the row is full.
                    Text {
                        Layout.minimumWidth: 0
                        text: card.name
                        textFormat: Text.PlainText
                        font: card.unread ? Typography.textSemibold : Typography.label
                        color: Theme.primaryText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Rectangle {
                        implicitWidth: pillText.implicitWidth + 12
                        implicitHeight: 17
                        radius: height / 2
                        color: Qt.rgba(tag.color.r, tag.color.g, tag.color.b, 0.12)
                        Text {
                            id: pillText
                            anchors.centerIn: parent
                            text: card.tagTitle
                            textFormat: Text.PlainText
                            font: Typography.badge
                            color: tag.color
                        }
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 8
                    }
                    Row {
                        spacing: Units.xxs
                        Icon {
                            visible: card.archived
                            anchors.verticalCenter: parent.verticalCenter
                            name: "archivebox"
                            size: Units.iconXs
                            color: Theme.tertiaryText
                        }
                        Text {
                            objectName: "cardDate"
                            text: card.dateText
                            textFormat: Text.PlainText
                            font: Typography.meta
                            color: Theme.tertiaryText
                        }
                    }
                }

                Text {
                    Layout.fillWidth: true
                    text: card.subject
                    textFormat: Text.PlainText
                    font: Typography.calloutMedium
                    color: Theme.primaryText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                RowLayout {
                    visible: card.note.length > 0
                    Layout.fillWidth: true
                    spacing: 5
                    Icon {
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 3
                        name: card.tagSymbol
                        size: 10.5
                        color: tag.color
                    }
                    Text {
                        Layout.fillWidth: true
                        text: card.note
                        textFormat: Text.PlainText
                        font: Typography.small
                        color: Theme.secondaryText
                        wrapMode: Text.Wrap
                        lineHeightMode: Text.FixedHeight
                        lineHeight: Typography.lineHeight(font)
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }

                // Made only for a card with a code: most have none, and a
                // streamed answer makes its cards as their lines arrive.
                Loader {
                    active: card.code.length > 0
                    visible: active
                    Layout.topMargin: Units.xxxs
                    sourceComponent: Rectangle {
                        objectName: "codeBox"
                        implicitWidth: codeRow.implicitWidth + 14
                        implicitHeight: 32
                        radius: Units.radiusControl
                        color: Theme.hoverFill

                        Row {
                            id: codeRow
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: Units.s
                            TextEdit {
                                anchors.verticalCenter: parent.verticalCenter
                                text: card.code
                                readOnly: true
                                selectByMouse: true
                                font: Typography.monospaced(14, Font.Medium)
                                color: Theme.primaryText
                                selectionColor: Theme.accentFill
                                selectedTextColor: Theme.primaryText
                            }
                            SecondaryButtonStyle {
                                objectName: "copyButton"
                                anchors.verticalCenter: parent.verticalCenter
                                size: ButtonSize.Small
                                text: card.copied ? "Copied" : "Copy"
                                onClicked: {
                                    card.copy(card.code)
                                    card.copied = true
                                }
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: Units.radiusCard
            color: "transparent"
            border.width: Units.hairline
            border.color: Theme.separator
        }

        // Reply and Archive: hit-tested only while shown, gone once archived.
        // Made at the first hover and kept, so they fade in and out from then
        // on; most cards are never hovered.
        Loader {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Units.s
            active: card.actionsMade
            sourceComponent: Rectangle {
                objectName: "cardActions"
                width: actions.implicitWidth + 6
                height: actions.implicitHeight + 6
                radius: height / 2
                color: Theme.textBackground
                border.width: Units.hairline
                border.color: Theme.separator
                // Made transparent, then following the hover: the first
                // hover fades the buttons in as every later one does.
                opacity: 0
                Component.onCompleted: opacity = Qt.binding(() => card.showsActions ? 1 : 0)
                visible: opacity > 0 && !card.archived
                enabled: card.showsActions
                Behavior on opacity { NumberAnimation { duration: Motion.quickDuration } }

                Row {
                    id: actions
                    anchors.centerIn: parent
                    spacing: Units.xxxs
                    Repeater {
                        model: card.commands
                        IconButton {
                            required property var modelData
                            objectName: modelData.id + "Button"
                            symbol: modelData.symbol
                            label: modelData.title
                            size: 26
                            tint: Theme.secondaryText
                            onClicked: card.run(modelData.id)
                        }
                    }
                }
            }
        }
    }
}

