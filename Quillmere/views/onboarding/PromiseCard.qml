import QtQuick
import QtQuick.Layouts
import Quillmere

// One promise of the welcome page: an icon tile, a title and a detail at
// least four lines tall, so the cards line up; a detail that needs more
// lines takes them (the row then makes every card as tall). Read out as
// one element.
Card {
    id: promise

    property string symbol
    property string title
    property string detail

    radius: Units.radiusCard
    implicitHeight: column.implicitHeight + 32
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ". " + detail

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: promise.width - 32
        spacing: Units.s

        Rectangle {
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            radius: Units.radiusRow
            color: Theme.accentSoftFill
            Accessible.ignored: true
            Icon {
                anchors.centerIn: parent
                name: promise.symbol
                size: Units.iconM
                color: Theme.accent
            }
        }
        Text {
            Layout.fillWidth: true
            text: promise.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Typography.textSemibold
            color: Theme.primaryText
            Accessible.ignored: true
        }
        Text {
            id: detailText
            objectName: "promiseDetail"
            Layout.fillWidth: true
            // Four lines tall at least.
            Layout.preferredHeight: Math.max(4 * lineHeight, implicitHeight)
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(fontInfo.pixelSize * 1.25) + 2
            wrapMode: Text.WordWrap
            verticalAlignment: Text.AlignTop
            text: promise.detail
            textFormat: Text.PlainText
            font: Typography.small
            color: Theme.tertiaryText
            Accessible.ignored: true
        }
    }
}
