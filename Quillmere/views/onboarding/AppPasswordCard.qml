import QtQuick
import QtQuick.Layouts
import Quillmere

// How to make an app password: the provider's logo and a link to its page
// over its numbered steps.
Card {
    id: card

    required property CredentialsStepModel texts
    required property string provider
    signal linkActivated(string url)

    radius: Units.radiusCard
    implicitHeight: column.height

    Column {
        id: column
        width: card.width

        Item {
            width: parent.width
            height: header.implicitHeight + 32
            RowLayout {
                id: header
                x: 16
                y: 16
                width: parent.width - 32
                spacing: Units.s
                ProviderLogo {
                    provider: card.provider
                    size: 16
                }
                Text {
                    text: "Create an app password"
                    font: Typography.textSemibold
                    color: Theme.primaryText
                }
                Item { Layout.fillWidth: true }
                LinkButton {
                    objectName: "appPasswordLink"
                    visible: card.texts.appPasswordURL.length > 0
                    text: card.texts.appPasswordLinkText
                    tooltip: card.texts.appPasswordLinkTooltip
                    onClicked: card.linkActivated(card.texts.appPasswordURL)
                }
            }
        }
        Hairline { width: parent.width }
        Item {
            width: parent.width
            height: steps.height + 32
            Column {
                id: steps
                x: 16
                y: 16
                width: parent.width - 32
                spacing: Units.l
                Repeater {
                    model: card.texts.appPasswordSteps
                    Row {
                        required property var modelData
                        width: steps.width
                        spacing: Units.l
                        Text {
                            id: number
                            topPadding: Units.xxxs
                            text: modelData.number
                            textFormat: Text.PlainText
                            font: Typography.monospaced(11, Font.Medium)
                            color: Theme.tertiaryText
                        }
                        Text {
                            width: parent.width - number.width - 12
                            wrapMode: Text.Wrap
                            lineHeightMode: Text.FixedHeight
                            lineHeight: Typography.lineHeight(font, 2)
                            text: modelData.text
                            textFormat: Text.PlainText
                            font: Typography.text
                            color: Theme.primaryText
                        }
                    }
                }
            }
        }
    }
}
