import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// A pane's grouped form: its sections one under the other, scrolling when
// they are taller than the pane. A pane of text alone (scrollsByKeys) is a
// stop of Tab itself and scrolls by the arrows, the page keys, Home and End.
ScrollView {
    id: form

    default property alias sections: column.data
    property bool scrollsByKeys: false

    activeFocusOnTab: scrollsByKeys
    Keys.onPressed: (event) => { event.accepted = form.scrollsByKeys && ScrollKeys.scroll(form, event.key, event.modifiers) }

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
