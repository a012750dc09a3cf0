import QtQuick
import Quillmere

// The title line of a section ("Pinned" or a date), opaque so that rows
// scrolling under it while it floats do not show through: the title 20
// points in and 8 above the bottom.
Rectangle {
    id: header

    property string title

    color: Theme.textBackground

    SectionLabel {
        objectName: "sectionTitle"
        x: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.s
        text: header.title
    }
}
