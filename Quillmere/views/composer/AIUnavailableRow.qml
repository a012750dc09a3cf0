import QtQuick
import QtQuick.Layouts
import Quillmere

// Why the AI writer cannot write here, and the way to the AI settings.
Rectangle {
    id: row

    property string message
    signal setUp()

    objectName: "aiUnavailableRow"
    implicitHeight: content.implicitHeight + 20
    radius: Units.radiusCard
    color: Theme.hoverFill

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: Units.m
        anchors.bottomMargin: Units.m
        spacing: Units.l
        Icon {
            name: "wand.and.sparkles"
            size: Units.iconM
            color: Theme.tertiaryText
        }
        Text {
            Layout.fillWidth: true
            text: row.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font)
            font: Typography.small
            color: Theme.secondaryText
        }
        Item { implicitWidth: 8 }
        SecondaryButtonStyle {
            objectName: "setUpAIButton"
            size: ButtonSize.Small
            text: "Set Up AI\u2026"
            onClicked: row.setUp()
        }
    }
}
