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
    Component {
        id: collapsedRow

        PlainPointerButtonStyle {
            objectName: "messageCollapsed"
            topPadding: Units.l
            bottomPadding: Units.l
            Accessible.name: vm.collapsedAccessibleName
            Accessible.description: "Expands the message"
            onClicked: view.toggle()

            contentItem: RowLayout {
                spacing: Units.l
                Avatar {
                    name: vm.showsSenderEmail ? vm.senderName : ""
                    email: vm.senderEmail
                    size: 26
                }
                Text {
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    text: vm.senderName
                    textFormat: Text.PlainText
                    font: Typography.calloutMedium
                    color: Theme.primaryText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    Layout.fillWidth: true
                    Layout.rightMargin: Units.s
                    text: vm.snippet
                    textFormat: Text.PlainText
                    font: Typography.text
                    color: Theme.tertiaryText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    text: vm.rowDate
                    textFormat: Text.PlainText
                    font: Typography.meta
                    color: Theme.tertiaryText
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
