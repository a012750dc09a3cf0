import QtQuick
import QtQuick.Layouts
import Quillmere

// The answer's updates and newsletters in one box: a header with the
// stacked senders, the count and their names that opens and closes the
// rows, and a footer that archives what is left in one step.
Item {
    id: group

    property AnswerViewModel answer
    // View state: the rows are shown.
    property bool expanded: false
    // The rows have been shown once: follows expanded until it is first
    // true, then stays.
    property bool opened: expanded
    onExpandedChanged: if (expanded) opened = true

    function toggle() { expanded = !expanded }

    implicitHeight: column.implicitHeight

    Rectangle {
        anchors.fill: parent
        radius: Units.radiusCard
        color: Theme.textBackground
    }

    Column {
        id: column
        width: parent.width

        PlainPointerButtonStyle {
            objectName: "updatesHeader"
            width: parent.width
            padding: Units.l
            Accessible.name: group.answer ? group.answer.updatesTitle : ""
            onClicked: group.toggle()

            contentItem: RowLayout {
                spacing: Units.l
                AvatarStack {
                    addresses: group.answer ? group.answer.stackAddresses : []
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Units.xxxs
                    Text {
                        Layout.fillWidth: true
                        text: group.answer ? group.answer.updatesTitle : ""
                        textFormat: Text.PlainText
                        font: Typography.headline
                        color: Theme.primaryText
                        elide: Text.ElideRight
                    }
                    Text {
                        Layout.fillWidth: true
                        text: group.answer ? group.answer.updatesNames : ""
                        textFormat: Text.PlainText
                        font: Typography.small
                        color: Theme.tertiaryText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                Item {
                    Layout.minimumWidth: 8
                }
                Icon {
                    name: "chevron.down"
                    size: Units.iconXs
                    color: Theme.tertiaryText
                    rotation: group.expanded ? 180 : 0
                    Behavior on rotation { NumberAnimation { duration: Motion.standardMove } }
                }
            }
        }

        // The rows, every item (archived ones too), fading in and out.
        Item {
            objectName: "updateRows"
            width: parent.width
            height: group.expanded ? rowsLoader.implicitHeight + 1 : 0
            clip: true
            visible: height > 0
            opacity: group.expanded ? 1 : 0
            Behavior on height { NumberAnimation { duration: Motion.standardMove; easing.type: Easing.OutCubic } }
            Behavior on opacity { NumberAnimation { duration: Motion.standardMove } }

            Hairline { width: parent.width }
            // Made when the group first opens and kept: the rows of a
            // closed group are never seen, and a streamed answer would make
            // them again as each of its update lines arrives.
            Loader {
                id: rowsLoader
                y: 1
                width: parent.width
                active: group.opened
                sourceComponent: Column {
                    id: rows
                    topPadding: Units.xxs
                    bottomPadding: Units.xxs
                    Repeater {
                        model: group.answer ? group.answer.updates : null
                        UpdateRow {
                            width: rows.width
                            name: model.name
                            email: model.email
                            text: model.rowText
                            dateText: model.dateText
                            archived: model.archived
                            onOpen: group.answer.open(model.itemID)
                        }
                    }
                }
            }
        }

        Hairline { width: parent.width }

        RowLayout {
            width: parent.width
            height: 44
            Text {
                Layout.leftMargin: Units.l
                text: group.answer ? group.answer.updatesStatus : ""
                textFormat: Text.PlainText
                font: Typography.footnote
                color: Theme.tertiaryText
            }
            Item { Layout.fillWidth: true }
            SecondaryButtonStyle {
                objectName: "archiveAllButton"
                Layout.rightMargin: Units.l
                visible: group.answer ? group.answer.hasPending : false
                size: ButtonSize.Small
                text: group.answer ? group.answer.archiveAllTitle : ""
                onClicked: group.answer.archivePending()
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
}
