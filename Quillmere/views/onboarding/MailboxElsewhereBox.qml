import QtQuick
import QtQuick.Layouts
import Quillmere

// The signed-in Microsoft account has no Outlook mailbox: where its mail
// lives, and a button that adds the address through that provider.
ToneBox {
    id: box

    required property CredentialsStepModel texts
    signal useElsewhere()

    tone: Theme.warning
    fillOpacity: 0.08
    borderOpacity: 0.3

    ColumnLayout {
        width: box.body.width
        spacing: Units.l
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font)
            text: "That Microsoft account has no Outlook mailbox"
            font: Typography.headline
            color: Theme.primaryText
        }
        Text {
            objectName: "mailboxElsewhereText"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font)
            text: box.texts.mailboxElsewhereText
            textFormat: Text.PlainText
            font: Typography.text
            color: Theme.secondaryText
        }
        SecondaryButtonStyle {
            objectName: "useMailboxElsewhere"
            Layout.maximumWidth: box.body.width
            size: ButtonSize.Small
            text: box.texts.mailboxElsewhereButton
            onClicked: box.useElsewhere()
        }
    }
}
