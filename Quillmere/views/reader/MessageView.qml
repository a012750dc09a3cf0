import QtQuick
import QtQuick.Layouts
import Quillmere

// One message of the open conversation: a one-line row while collapsed, or
// its header, warnings, body and attachments while expanded. The reader
// decides which and flips it through `toggle`; the view model decides every
// text and state inside.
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
    readonly property bool settled: !isExpanded || body.settled

    signal toggle()

    implicitHeight: isExpanded ? expanded.implicitHeight : collapsed.implicitHeight
    objectName: "messageView"

    MessageViewModel {
        id: vm
        app: view.model
        isExpanded: view.isExpanded
        linkColor: Theme.accent
    }

    // Collapsed: the whole row expands the message.
    PlainPointerButtonStyle {
        id: collapsed
        objectName: "messageCollapsed"
        visible: !view.isExpanded
        width: view.width
        topPadding: 12
        bottomPadding: 12
        Accessible.name: vm.collapsedAccessibleName
        Accessible.description: "Expands the message"
        onClicked: view.toggle()

        contentItem: RowLayout {
            spacing: 12
            Avatar {
                name: vm.showsSenderEmail ? vm.senderName : ""
                email: vm.senderEmail
                size: 26
            }
            Text {
                Layout.maximumWidth: implicitWidth
                text: vm.senderName
                textFormat: Text.PlainText
                font: Typography.system(13.5, Font.Medium)
                color: Theme.primaryText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                Layout.fillWidth: true
                Layout.rightMargin: 8
                text: vm.snippet
                textFormat: Text.PlainText
                font: Typography.system(13)
                color: Theme.tertiaryText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                text: vm.rowDate
                font: Typography.meta
                color: Theme.tertiaryText
            }
        }
    }

    ColumnLayout {
        id: expanded
        objectName: "messageExpanded"
        visible: view.isExpanded
        width: view.width
        spacing: 16

        Item { Layout.preferredHeight: 4 }  // with the spacing: 20 above the header

        MessageHeader {
            Layout.fillWidth: true
            message: vm
            onToggle: view.toggle()
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: view.indent
            spacing: 16

            LookAlikeBanner {
                Layout.fillWidth: true
                visible: vm.hasScamWarning
                detail: vm.scamDetail
            }
            DraftStrip {
                visible: vm.isDraft
                onEdit: vm.editDraft()
            }
            MessageBody {
                id: body
                Layout.fillWidth: true
                message: vm
                active: view.isExpanded
            }
            AttachmentStrip {
                Layout.fillWidth: true
                visible: vm.attachments.length > 0
                message: vm
            }
        }

        Item { Layout.preferredHeight: 4 }
    }
}
