import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// A section heading of the sidebar that folds its section: the title with a
// chevron turned while folded, and a "plus" button at the end.
RowLayout {
    id: heading

    property string title
    property bool expanded: true
    property string plusLabel
    signal toggled()
    signal plusClicked()

    Layout.fillWidth: true
    Layout.leftMargin: Units.m
    Layout.topMargin: Units.xxxl
    Layout.bottomMargin: Units.xxxs
    spacing: Units.xxs

    PlainPointerButtonStyle {
        objectName: "disclosure"
        // Clicks on the heading leave the keyboard with the list.
        focusPolicy: Qt.TabFocus
        Accessible.name: heading.title
        Accessible.description: heading.expanded ? "Expanded" : "Collapsed"
        onClicked: heading.toggled()
        contentItem: RowLayout {
            spacing: 5
            SectionLabel { text: heading.title }
            Icon {
                name: "chevron.down"
                size: 7.5
                color: Theme.tertiaryText
                rotation: heading.expanded ? 0 : -90
                Behavior on rotation { NumberAnimation { duration: Motion.quickDuration; easing.type: Easing.OutCubic } }
            }
        }
    }
    Item { Layout.fillWidth: true }
    IconButton {
        objectName: "headingPlus"
        symbol: "plus"
        label: heading.plusLabel
        size: 24
        focusPolicy: Qt.TabFocus
        onClicked: heading.plusClicked()
    }
}
