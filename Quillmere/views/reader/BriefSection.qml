import QtQuick
import Quillmere

// A titled list of the Today screen: the heading with its count and an
// optional "See all", then the rows, 2 apart.
Column {
    id: section

    property string title
    // Shown beside the title when 1 or more.
    property int count: 0
    property bool showsSeeAll: false
    default property alias rows: section.data
    signal seeAll()

    topPadding: 32
    spacing: Units.xxxs

    Item {
        width: section.width
        height: 24 + 4 - section.spacing

        Row {
            height: 24
            spacing: Units.xs

            SectionLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: section.title
            }
            Text {
                objectName: "briefSectionCount"
                anchors.verticalCenter: parent.verticalCenter
                visible: section.count >= 1
                text: section.count
                textFormat: Text.PlainText
                font: Typography.meta
                color: Theme.tertiaryText
            }
        }
        GhostButtonStyle {
            objectName: "seeAllButton"
            anchors.right: parent.right
            // Its text, not its padding, ends where the rows' dates end.
            anchors.rightMargin: -rightPadding
            y: (24 - height) / 2
            visible: section.showsSeeAll
            size: ButtonSize.Small
            color: Theme.accentText
            text: "See all"
            onClicked: section.seeAll()
        }
    }
}
