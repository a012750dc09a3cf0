import QtQuick
import Quillmere

// The tray panel with two fresh sign-in codes (one already copied), a row
// under the pointer and the status while syncing.
Rectangle {
    id: screen
    color: Theme.windowBackground
    width: 360
    height: panel.implicitHeight

    function prepare() {
        firstCard().copied = true
    }
    function firstCard() {
        return findCard(panel)
    }
    function findCard(item) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.pair !== undefined) return child
            const found = findCard(child)
            if (found) return found
        }
        return null
    }

    MenuBarPanel {
        id: panel
        content: QtObject {
            property string tab: "people"
            property string subtitle: "3 from people \u00B7 2 updates"
            property var tabs: [
                { name: "people", title: "People", countText: "3", selected: true },
                { name: "updates", title: "Updates", countText: "2", selected: false },
                { name: "all", title: "All", countText: "5", selected: false }
            ]
            property ListModel codes: ListModel {
                ListElement { name: "Vercel"; senderName: "Vercel"; email: "security@vercel.com"; code: "482 913"
                              accessibleText: "Sign-in code from Vercel: 482 913" }
                ListElement { name: "GitHub"; senderName: "GitHub"; email: "noreply@github.com"; code: "ZX-4417"
                              accessibleText: "Sign-in code from GitHub: ZX-4417" }
            }
            property ListModel rows: ListModel {
                ListElement { name: "Priya Shah"; senderName: "Priya Shah"; email: "priya@northwindlabs.com"
                              subject: "Q4 roadmap: can you review section 3?"; snippet: "Hi Alex, I've attached the latest Q4 roadmap."
                              date: "10:34 PM"; accountColor: -1 }
                ListElement { name: "Jordan Ellis"; senderName: "Jordan Ellis"; email: "jordan.ellis@outlook.com"
                              subject: "Dinner on Saturday?"; snippet: ""; date: "Nov 21"; accountColor: -1 }
            }
            property int moreCount: 1
            property string moreText: "1 more in Quillmere"
            property string emptyText: ""
            property string emptySymbol: ""
            property var status: ({ text: "Syncing", tone: 0, isBusy: true })
            function checkForNewMail() {}
            function newMessage() {}
            function openConversation(id) {}
            function archive(id) {}
            function markRead(id) {}
            function copyCode(id) {}
            function showMore() {}
            function openMainWindow() {}
            function openSettings() {}
            function quit() {}
        }
    }
}
