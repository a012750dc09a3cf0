import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The To row's field: the recipients text with its placeholder, the
// pictures of whom it goes to, and "Cc / Bcc" until those rows show.
RowLayout {
    id: row

    required property ComposerViewModel composer

    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    width: parent ? parent.width : implicitWidth
    spacing: Units.s

    RecipientField {
        Layout.fillWidth: true
        anchors.verticalCenter: undefined
        width: undefined
        composer: row.composer
        caption: "To"
        field: "to"
        placeholder: "Name or email, separated by commas"
        text: row.composer.to
        onTextEdited: row.composer.to = text
    }
    RecipientAvatars {
        composer: row.composer
        visible: opacity > 0
        opacity: row.composer.recipients.length > 0 ? 1 : 0
        Behavior on opacity {
            enabled: !Motion.reduced
            NumberAnimation { duration: Motion.standardDuration }
        }
    }
    GhostButtonStyle {
        objectName: "ccBccButton"
        visible: !row.composer.showsCc
        text: "Cc / Bcc"
        size: ButtonSize.Small
        color: Theme.tertiaryText
        // Tab reaches it after the To field; a click leaves the keyboard there.
        focusPolicy: Qt.TabFocus
        onClicked: row.composer.showCcAndBcc()
    }
}
