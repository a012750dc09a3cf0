import QtQuick
import Quillmere

// Rows of the conversation table in their states, at the list's default
// width: regular and compact conversations with the hover bar, a code pill
// before and after copying, recipients with "To", bundles closed (hovered)
// and open, and section headers.
Rectangle {
    id: screen

    color: Theme.textBackground
    width: 384
    height: column.height

    function prepare() { copiedRow.codePill.showCopied() }

    readonly property var buttons: [
        { symbol: "archivebox", starTint: false, label: "Archive (E)", action: "archive" },
        { symbol: "star.fill", starTint: true, label: "Unstar", action: "toggleStar" },
        { symbol: "envelope.open", starTint: false, label: "Mark as read (U)", action: "toggleUnread" }
    ]
    readonly property var flags: [
        { symbol: "pin.fill", points: 9.5, medium: false, starTint: false },
        { symbol: "paperclip", points: 10.5, medium: true, starTint: false },
        { symbol: "star.fill", points: 10.5, medium: false, starTint: true }
    ]

    Column {
        id: column
        width: parent.width

        SectionHeaderRow { width: parent.width; height: 30; title: "Pinned" }
        ThreadRow {
            width: parent.width; height: 76
            name: "Priya Shah"; avatarName: "Priya Shah"; avatarEmail: "priya@northwindlabs.com"
            count: "3"; subject: "Q4 roadmap: can you review section 3?"
            snippet: "Hi Alex, I've attached the latest Q4 roadmap with the changes we talked about."
            date: "9:41 AM"; isUnread: true; glyphs: screen.flags; hoverButtons: screen.buttons
            hasBadge: true; badgeColor: Theme.accountColor(0, Theme.dark); forceHover: true
        }
        SectionHeaderRow { width: parent.width; height: 44; title: "Today" }
        ThreadRow {
            width: parent.width; height: 76
            name: "Vercel"; avatarName: "Vercel"; avatarEmail: "security@vercel.com"
            subject: "Your sign-in code is 482 913"; code: "482 913"; date: "9:12 AM"; isUnread: true
            hasBadge: true; badgeColor: Theme.accountColor(3, Theme.dark)
        }
        ThreadRow {
            id: copiedRow
            width: parent.width; height: 76
            name: "GitHub"; avatarName: "GitHub"; avatarEmail: "noreply@github.com"
            subject: "[GitHub] Your verification code"; code: "719 204"; date: "8:55 AM"
        }
        ThreadRow {
            width: parent.width; height: 76
            name: "ben@example.com +2"; showsTo: true; avatarEmail: "ben@example.com"
            count: "2"; subject: "(no subject)"; snippet: " "; date: "Tue"
        }
        BundleRow {
            width: parent.width; height: 76
            name: "Linear"; avatarName: "Linear"; avatarEmail: "notifications@linear.app"; count: "5"
            subject: "ATL-1043 Search results flicker while typing"; date: "8:40 AM"
            summary: "2 new \u00B7 4 more from Linear"; isUnread: true; forceHover: true
        }
        BundleRow {
            width: parent.width; height: 76
            name: "Wise"; avatarName: "Wise"; avatarEmail: "noreply@wise.com"; count: "2"
            subject: "Your transfer to Elena Rossi is complete"; date: "Yesterday"
            summary: "1 more from Wise"; isExpanded: true
        }
        SectionHeaderRow { width: parent.width; height: 44; title: "Yesterday" }
        ThreadRow {
            width: parent.width; height: 56; isCompact: true
            name: "Marcus Lee"; avatarName: "Marcus Lee"; avatarEmail: "marcus@northwindlabs.com"
            count: "2"; subject: "Onboarding copy"; date: "10:06 PM"; isUnread: true
            glyphs: [screen.flags[1]]; hoverButtons: screen.buttons; forceHover: true
            hasBadge: true; badgeColor: Theme.accountColor(1, Theme.dark)
        }
        ThreadRow {
            width: parent.width; height: 56; isCompact: true
            name: "Jordan Ellis"; avatarName: "Jordan Ellis"; avatarEmail: "jordan@example.com"
            subject: "Dinner on Saturday?"; code: "123 456"; date: "8:38 PM"
        }
        BundleRow {
            width: parent.width; height: 56; isCompact: true
            name: "Stripe"; avatarName: "Stripe"; avatarEmail: "receipts@stripe.com"; count: "4"
            subject: "Your receipt from Figma #2291-4417"; date: "7:02 PM"; forceHover: true
        }
    }
}
