import QtQuick
import Quillmere

// A plain body laid out a block at a time: only the blocks near what is on
// screen (of the window, and of the list it scrolls in) exist. One
// selection runs across the blocks: drag, double-click for a word,
// Shift-click to extend, Ctrl+C and Ctrl+A while it has the focus. Links
// open on a click that selected nothing. The keyboard reaches each link by
// Tab (in at the first, or at the last by Shift+Tab, out past either end),
// ringed where it is, and opens it with Return; a body without links is
// one Tab stop itself.
FocusScope {
    id: body

    required property MessageViewModel message
    // The list the body scrolls in, if any: kept still when a block above
    // what is on screen turns out taller or shorter than estimated.
    property Flickable flickable: null
    readonly property alias layout: layout
    // The link the keyboard is on, as an index of layout.link(); -1 when none.
    property int focusedLink: -1

    objectName: "plainBody"
    implicitHeight: layout.contentHeight
    activeFocusOnTab: layout.linkCount === 0
    Accessible.role: Accessible.StaticText
    Accessible.name: "Message text"

    TabGate {
        id: linksHead
        edge: TabGate.Head
        activeFocusOnTab: layout.linkCount > 0
        onEntered: (atLast) => body.focusLink(atLast ? layout.linkCount - 1 : 0)
    }

    PlainBodyLayout {
        id: layout
        blocks: body.visible ? body.message.plainBlocks : []
        width: body.width
        font: Typography.body
        lineSpacing: 6
    }

    function updateViewport() {
        const window = body.Window.window
        if (!window) return
        let top = body.mapFromItem(null, 0, 0).y
        let bottom = top + window.height
        if (body.flickable) {
            const edge = body.mapFromItem(body.flickable, 0, 0).y
            top = Math.max(top, edge)
            bottom = Math.min(bottom, edge + body.flickable.height)
        }
        layout.setViewport(top, bottom)
    }
    // Not while the layouts above place the body: the blocks it shows change its height.
    onYChanged: Qt.callLater(updateViewport)
    onHeightChanged: Qt.callLater(updateViewport)
    Component.onCompleted: {
        for (let item = body.parent; item && !body.flickable; item = item.parent) {
            if (item instanceof Flickable) body.flickable = item
        }
        updateViewport()
    }
    Connections {
        target: body.flickable
        function onContentYChanged() { body.updateViewport() }
        function onHeightChanged() { body.updateViewport() }
        function onContentHeightChanged() { body.updateViewport() }
    }
    Connections {
        target: body.Window.window
        function onHeightChanged() { body.updateViewport() }
    }
    onActiveFocusChanged: if (!activeFocus) layout.clearSelection()

    // The keyboard to the link of that index: its block shown, scrolled to,
    // and ringed.
    function focusLink(index) {
        const link = layout.link(index)
        if (link.block === undefined) return
        focusedLink = index
        if (!blockEdit(link.block))
            ScrollReveal.reveal(body, Qt.rect(0, layout.blockTop(link.block), width, 1))
        placeLinkFocus()
        linkFocus.forceActiveFocus()
        ScrollReveal.reveal(linkFocus, Qt.rect(0, 0, linkFocus.width, linkFocus.height))
    }
    // The shown block's text of that index, if it is shown.
    function blockEdit(block) {
        for (let i = 0; i < column.children.length; ++i) {
            const edit = column.children[i]
            if (edit instanceof TextEdit && edit.block === block) return edit
        }
        return null
    }
    // Over the focused link's text: its line, or from its start to its end
    // across the lines it wraps over.
    function placeLinkFocus() {
        const link = layout.link(focusedLink)
        const edit = link.block === undefined ? null : blockEdit(link.block)
        if (!edit) return
        const start = edit.positionToRectangle(link.start)
        const end = edit.positionToRectangle(link.end)
        const oneLine = Math.abs(start.y - end.y) < 1
        const left = oneLine ? start.x : 0
        const right = oneLine ? end.x : edit.width
        const r = edit.mapToItem(body, left, start.y, Math.max(1, right - left), end.y + end.height - start.y)
        linkFocus.x = r.x
        linkFocus.y = r.y
        linkFocus.width = r.width
        linkFocus.height = r.height
    }
    // A click gives the keyboard to the body itself, not to a link or gate
    // that had it before.
    function takeKeyboard() {
        linkFocus.focus = false
        linksHead.focus = false
        linksTail.focus = false
        body.forceActiveFocus()
    }
    Connections {
        target: layout
        function onHeightsChanged() { if (linkFocus.activeFocus) Qt.callLater(body.placeLinkFocus) }
    }

    Column {
        id: column
        y: layout.windowTop
        width: body.width

        Repeater {
            model: layout
            delegate: TextEdit {
                id: edit
                // Goes in once the edit is complete and wraps at the column's
                // width: given while it is made, the block would be laid out
                // on endless lines first, then again at that width. A block's
                // text never changes in place (another body remakes the rows).
                required property string blockText
                required property var links
                required property int block

                function showSelection() {
                    const range = layout.selectionIn(block)
                    if (range.length === 2) edit.select(range[0], range[1])
                    else edit.deselect()
                }

                width: column.width
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: false
                activeFocusOnPress: false
                wrapMode: TextEdit.Wrap
                font: Typography.body
                color: Theme.primaryText
                selectionColor: Theme.accentFill
                selectedTextColor: Theme.primaryText
                TextLineSpacing { document: edit.textDocument; spacing: 6 }
                TextLinks { document: edit.textDocument; links: edit.links; color: body.message.linkColor }
                // The block's text is in (the height before it is not the block's).
                property bool filled: false
                onHeightChanged: {
                    if (!filled) return
                    const moved = layout.setMeasuredHeight(block, height)
                    if (moved !== 0 && body.flickable) body.flickable.contentY += moved
                }
                Component.onCompleted: {
                    text = blockText
                    filled = true
                    layout.setMeasuredHeight(block, height)
                    showSelection()
                }
                Connections {
                    target: layout
                    function onSelectionChanged() { edit.showSelection() }
                }
            }
        }
    }

    // The block and position under a point of the body; above the first
    // shown block its start, below the last its end.
    function hit(x, y) {
        let blocks = []
        for (let i = 0; i < column.children.length; ++i) {
            if (column.children[i] instanceof TextEdit) blocks.push(column.children[i])
        }
        if (blocks.length === 0) return null
        const local = y - column.y
        if (local < 0) return { edit: blocks[0], block: blocks[0].block, position: 0 }
        for (const edit of blocks) {
            if (local < edit.y + edit.height)
                return { edit: edit, block: edit.block, position: edit.positionAt(x, local - edit.y), x: x, y: local - edit.y }
        }
        const last = blocks[blocks.length - 1]
        return { edit: last, block: last.block, position: last.length }
    }
    function linkAt(point) {
        return point && point.y !== undefined ? point.edit.linkAt(point.x, point.y) : ""
    }

    Keys.onPressed: (event) => {
        if (event.matches(StandardKey.Copy)) {
            layout.copy()
            event.accepted = true
        } else if (event.matches(StandardKey.SelectAll)) {
            layout.selectAll()
            event.accepted = true
        }
    }

    MouseArea {
        id: pointer
        property string pressedLink: ""
        property bool dragged: false

        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        cursorShape: Qt.IBeamCursor
        onPressed: (mouse) => {
            body.takeKeyboard()
            const point = body.hit(mouse.x, mouse.y)
            if (!point) return
            pressedLink = body.linkAt(point)
            dragged = false
            if (mouse.modifiers & Qt.ShiftModifier) layout.extendSelection(point.block, point.position)
            else layout.select(point.block, point.position, point.block, point.position)
        }
        onPositionChanged: (mouse) => {
            const point = body.hit(mouse.x, mouse.y)
            if (!point) return
            if (pressed) {
                dragged = true
                layout.extendSelection(point.block, point.position)
            } else {
                cursorShape = body.linkAt(point) !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
            }
        }
        onReleased: (mouse) => {
            const link = pressedLink
            pressedLink = ""
            if (link !== "" && !layout.hasSelection && body.linkAt(body.hit(mouse.x, mouse.y)) === link)
                body.message.openLink(link)
        }
        onDoubleClicked: (mouse) => {
            const point = body.hit(mouse.x, mouse.y)
            if (!point || point.y === undefined) return
            point.edit.cursorPosition = point.position
            point.edit.selectWord()
            layout.select(point.block, point.edit.selectionStart, point.block, point.edit.selectionEnd)
        }
    }

    // Where the keyboard is among the links: over the focused one, so the
    // window's ring goes round it.
    Item {
        id: linkFocus
        objectName: "plainLinkFocus"
        Accessible.role: Accessible.Link
        Accessible.name: body.focusedLink >= 0 ? layout.link(body.focusedLink).url : ""
        onActiveFocusChanged: if (!activeFocus) body.focusedLink = -1
        Keys.onTabPressed: (event) => {
            if (body.focusedLink + 1 < layout.linkCount) body.focusLink(body.focusedLink + 1)
            else linksTail.forceActiveFocus(Qt.TabFocusReason)
        }
        Keys.onBacktabPressed: (event) => {
            if (body.focusedLink > 0) body.focusLink(body.focusedLink - 1)
            else linksHead.forceActiveFocus(Qt.BacktabFocusReason)
        }
        Keys.onReturnPressed: body.message.openLink(layout.link(body.focusedLink).url)
        Keys.onEnterPressed: body.message.openLink(layout.link(body.focusedLink).url)
    }

    TabGate {
        id: linksTail
        edge: TabGate.Tail
        activeFocusOnTab: layout.linkCount > 0
        onEntered: (atLast) => body.focusLink(atLast ? layout.linkCount - 1 : 0)
    }
}
