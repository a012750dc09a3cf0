import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// A pane's grouped form: its sections one under the other, scrolling when
// they are taller than the pane.
ScrollView {
    id: form

    default property alias sections: column.data

    contentWidth: availableWidth
    contentHeight: column.implicitHeight + 44
    clip: true

    ColumnLayout {
        id: column
        x: 28
        y: 22
        width: form.availableWidth - 56
        spacing: 18
    }
}
