import QtQuick
import QtQuick.Layouts
import Quillmere

// One message of the open conversation: a one-line row while collapsed, or
// its header, warnings, body and attachments while expanded. The reader
// decides which and flips it through `toggle`; the view model decides every
// text and state inside.
//
// Only the form on screen exists, and of the expanded one only the parts the
// message has: a conversation makes all its rows at once when it opens.
//
//   MessageView { model: app; messageID: id; isExpanded: ...; indent: 48; onToggle: ... }
Item {
    id: view

    property AppModel model
    // The row id of a message of model.messages; the view follows it.
    property alias messageID: vm.messageID
    property bool isExpanded: false
    // Leading inset of the expanded body under the header.
    property real indent: 48
    readonly property alias message: vm
    // Collapsed, or expanded with its body shown in full.
    readonly property bool settled: !isExpanded || (expanded.item !== null && expanded.item.settled)

    signal toggle()

    implicitHeight: isExpanded ? expanded.implicitHeight : collapsed.implicitHeight
    objectName: "messageView"

    MessageViewModel {
        id: vm
        app: view.model
        isExpanded: view.isExpanded
        linkColor: Theme.accent
    }

    Loader {
        id: collapsed
        width: view.width
        active: !view.isExpanded
        sourceComponent: collapsedRow
    }
    Loader {
        id: expanded
        width: view.width
        active: view.isExpanded
        sourceComponent: expandedColumn
    }

    // Collapsed: the whole row expands the message.
    //
    // Placed by hand rather than by a row layout: each text takes its width
    // as it is made and is laid out once, where a layout would lay out the
    // snippet whole first for its natural width, then again at the width it
    // gives. The name comes first (cut only when the date leaves it no
    // room), the snippet takes what is left; the texts are declared in the
    // reverse of the order they are completed in, so the snippet is laid
    // out last, between the others as they end up.
    Component {
        id: collapsedRow

        PlainPointerButtonStyle {
            id: rowButton
            objectName: "messageCollapsed"
            topPadding: Units.l
            bottomPadding: Units.l
            Accessible.name: vm.collapsedAccessibleName
            Accessible.description: "Expands the message"
            onClicked: view.toggle()

            contentItem: Item {
                // Its width before its texts are made, not after them.
                width: rowButton.availableWidth
                implicitHeight: Math.max(avatar.height, name.height, snippet.height, date.height)

                // Between the snippet and the date: the spacing and at least 8.
                readonly property real beforeDate: date.x - Units.l - Units.s

                Text {
                    id: snippet
                    objectName: "collapsedSnippet"
                    x: name.x + name.width + Units.l
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, parent.beforeDate - x)
                    // Cut to the row before it is laid out: shaped once, not
                    // whole and then again as far as it shows.
                    text: ElidedLine.right(vm.snippet, font, width)
                    textFormat: Text.PlainText
                    font: Typography.text
                    color: Theme.tertiaryText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    id: name
                    objectName: "collapsedName"
                    x: avatar.width + Units.l
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(Math.ceil(implicitWidth), Math.max(0, parent.beforeDate - Units.l - x))
                    text: vm.senderName
                    textFormat: Text.PlainText
                    font: Typography.calloutMedium
                    color: Theme.primaryText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    id: date
                    objectName: "collapsedDate"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: vm.rowDate
                    textFormat: Text.PlainText
                    font: Typography.meta
                    color: Theme.tertiaryText
                }
                Avatar {
                    id: avatar
                    anchors.verticalCenter: parent.verticalCenter
                    name: vm.showsSenderEmail ? vm.senderName : ""
                    email: vm.senderEmail
                    size: 26
                }
            }
        }
    }

    Component {
        id: expandedColumn

        ColumnLayout {
            objectName: "messageExpanded"
            readonly property bool settled: body.settled
            spacing: Units.xl

            Item { Layout.preferredHeight: 4 }  // with the spacing: 20 above the header

            MessageHeader {
                Layout.fillWidth: true
                message: vm
                onToggle: view.toggle()
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: view.indent
                spacing: Units.xl

                Loader {
                    Layout.fillWidth: true
                    active: vm.hasScamWarning
                    visible: active
                    sourceComponent: LookAlikeBanner { detail: vm.scamDetail }
                }
                Loader {
                    active: vm.isDraft
                    visible: active
                    sourceComponent: DraftStrip { onEdit: vm.editDraft() }
                }
                MessageBody {
                    id: body
                    Layout.fillWidth: true
                    // The width the layout gives it, from the start: its text is
                    // not laid out first at another width and again at this one.
                    // Its preferred width too: without one the layout takes the
                    // width it last gave for the one to give, and chases its own
                    // tail while the reader is squeezed.
                    width: Math.max(0, view.width - view.indent)
                    Layout.preferredWidth: Math.max(0, view.width - view.indent)
                    message: vm
                    active: view.isExpanded
                }
                Loader {
                    Layout.fillWidth: true
                    active: vm.attachments.length > 0
                    visible: active
                    sourceComponent: AttachmentStrip { message: vm }
                }
            }

            Item { Layout.preferredHeight: 4 }
        }
    }
}
