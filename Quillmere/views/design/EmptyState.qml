import QtQuick
import QtQuick.Layouts
import Quillmere

// What an empty list or pane shows: an illustration (or, without one, a
// symbol), a title, an optional detail and an optional action.
Item {
    id: emptyState

    property string illustration
    property string symbol
    property string title
    property string detail
    property string actionTitle
    signal action()

    readonly property bool showsIllustration: illustration.length > 0 && DesignImages.illustrationHeight(illustration, 112) > 0

    implicitWidth: column.implicitWidth + 48
    implicitHeight: column.implicitHeight + 48 + 40

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -20
        width: Math.min(implicitWidth, parent.width - 48)
        spacing: Units.xl

        Illustration {
            objectName: "emptyStateIllustration"
            Layout.alignment: Qt.AlignHCenter
            visible: emptyState.showsIllustration
            name: emptyState.showsIllustration ? emptyState.illustration : ""
            illustrationWidth: 112
        }
        Icon {
            objectName: "emptyStateSymbol"
            Layout.alignment: Qt.AlignHCenter
            visible: !emptyState.showsIllustration
            name: emptyState.symbol
            size: 24
            color: Theme.tertiaryText
        }
        // A plain column: it follows the wrapped height of a long title (a
        // search text), which a layout does not.
        Column {
            Layout.alignment: Qt.AlignHCenter
            spacing: Units.xs
            Text {
                objectName: "emptyStateTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, Math.max(0, emptyState.width - 48))
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: Typography.lineHeight(font)
                text: emptyState.title
                textFormat: Text.PlainText
                font: Typography.title3
                color: Theme.primaryText
            }
            Text {
                objectName: "emptyStateDetail"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, 280)
                visible: emptyState.detail.length > 0
                text: emptyState.detail
                textFormat: Text.PlainText
                font: Typography.text
                color: Theme.tertiaryText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: fontMetrics.lineSpacing + 2
                FontMetrics { id: fontMetrics; font: Typography.text }
            }
        }
        SecondaryButtonStyle {
            objectName: "emptyStateAction"
            Layout.alignment: Qt.AlignHCenter
            visible: emptyState.actionTitle.length > 0
            text: emptyState.actionTitle
            size: ButtonSize.Regular
            onClicked: emptyState.action()
        }
    }
}
