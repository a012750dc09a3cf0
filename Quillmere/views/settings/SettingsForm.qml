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

    // The field the keyboard moves to is scrolled into view, so that Tab
    // reaches what is below the fold.
    Connections {
        target: form.Window.window
        enabled: form.visible
        function onActiveFocusItemChanged() {
            const item = form.Window.window.activeFocusItem
            let inside = false
            for (let up = item; up && !inside; up = up.parent) inside = up === column
            // One the pointer is on came by a click, and a click must not
            // move what it lands on.
            if (!inside || item.hovered) return
            const view = form.contentItem
            const r = item.mapToItem(view.contentItem, 0, 0, item.width, item.height)
            const room = Units.xl
            const most = Math.max(0, view.contentHeight - view.height)
            if (r.y < view.contentY)
                view.contentY = Math.max(0, r.y - room)
            else if (r.y + r.height > view.contentY + view.height)
                view.contentY = Math.min(most, r.y + r.height + room - view.height)
        }
    }

    ColumnLayout {
        id: column
        x: 28
        y: 22
        width: form.availableWidth - 56
        spacing: 18
    }
}
