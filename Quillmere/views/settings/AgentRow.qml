import QtQuick
import QtQuick.Layouts
import Quillmere

// A labelled row of the Agents pane: an optional 22-point logo, the name
// with a second line under it that wraps instead of being cut, and its
// controls on the right. A hairline stands above every row but the first.
Item {
    id: row

    property string name
    property string detail
    property color detailColor: Theme.secondaryText
    // The agent's raw value, for its logo; "" shows no logo.
    property string kind
    property bool logoTinted: false
    default property alias content: controls.data

    readonly property string logoSource: kind.length > 0
        ? DesignImages.agentLogoSource(kind, logoTinted, Theme.primaryText, 22, DesignImages.pixelRatio) : ""

    Layout.fillWidth: true
    implicitHeight: Math.max(38, layout.implicitHeight + 16)

    Hairline {
        visible: row.y > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Units.l
        anchors.rightMargin: Units.l
    }
    RowLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Units.l
        anchors.rightMargin: Units.l
        anchors.verticalCenter: parent.verticalCenter
        spacing: Units.m

        Item {
            objectName: "agentLogo"
            visible: row.kind.length > 0
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            Layout.alignment: Qt.AlignVCenter

            Image {
                anchors.fill: parent
                visible: row.logoSource.length > 0
                source: row.logoSource
                sourceSize: Qt.size(44, 44)
                fillMode: Image.PreserveAspectFit
                smooth: true
            }
            Icon {
                objectName: "agentLogoFallback"
                anchors.centerIn: parent
                visible: row.logoSource.length === 0
                name: "app.dashed"
                size: Units.iconXl
                color: Theme.tertiaryText
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1

            Text {
                objectName: "agentName"
                Layout.fillWidth: true
                text: row.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Typography.text
                color: Theme.primaryText
            }
            Text {
                objectName: "agentStatus"
                Layout.fillWidth: true
                visible: text.length > 0
                text: row.detail
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: Typography.lineHeight(font)
                font: Typography.caption2
                color: row.detailColor
            }
        }
        Row {
            id: controls
            Layout.alignment: Qt.AlignVCenter
            spacing: Units.s
        }
    }
}
