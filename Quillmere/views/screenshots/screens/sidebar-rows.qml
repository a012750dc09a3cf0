import QtQuick
import QtQuick.Layouts
import Quillmere

// Sidebar rows in each state (plain, hovered, selected, counts, a warning,
// folder depths, a long name), the outbox cards and the demo banner, at the
// sidebar's default width.
Rectangle {
    color: Theme.windowBackground
    width: 236
    height: column.implicitHeight + 32

    component Symbol: Icon {
        property string symbolName
        property color tint: Theme.accent
        name: symbolName
        size: Units.iconM
        color: tint
    }

    ColumnLayout {
        id: column
        x: 10
        y: 16
        width: parent.width - 20
        spacing: Units.xxxs

        SidebarRow { label: "Inbox"; countText: "12"; iconView: Component { Symbol { symbolName: "tray" } } }
        SidebarRow { label: "Starred"; hovering: true; iconView: Component { Symbol { symbolName: "star"; tint: Theme.star } } }
        SidebarRow { label: "Drafts"; isSelected: true; countText: "3"; iconView: Component { Symbol { symbolName: "doc.fill" } } }
        SidebarRow { label: "Work"; countText: "1,234"; iconView: Component { ProviderLogo { provider: "gmail"; size: 15 } } }
        SidebarRow { label: "Home"; warning: "Wrong password."; countText: "7"; iconView: Component { ProviderLogo { provider: "imap"; size: 15 } } }
        SidebarRow { label: "More"; labelColor: Theme.secondaryText; iconView: Component { Icon { name: "chevron.right"; size: Units.iconXxs; color: Theme.tertiaryText } } }
        SidebarRow { label: "Clients"; iconView: Component { Symbol { symbolName: "folder"; tint: Theme.folderColor("blue", Theme.dark) } } }
        SidebarRow { label: "Northwind"; indent: 14; isSelected: true; iconView: Component { Symbol { symbolName: "folder.fill"; tint: Theme.folderColor("orange", Theme.dark) } } }
        SidebarRow { label: "Invoices"; indent: 28; iconView: Component { Symbol { symbolName: "tag"; tint: Theme.folderColor("gray", Theme.dark) } } }
        SidebarRow { label: "Week 12 of the first quarter of the year"; indent: 42; iconView: Component { Symbol { symbolName: "folder"; tint: Theme.folderColor("teal", Theme.dark) } } }

        OutboxCard {
            Layout.topMargin: Units.xxl
            heading: "Scheduled"
            headingSymbol: "clock"
            rows: ListModel {
                ListElement { subject: "Quarterly numbers for Thursday"; detail: "Tomorrow at 09:00" }
                ListElement { subject: "(no subject)"; detail: "16 Dec 2026 at 14:30" }
            }
            buttons: ["Edit", "Cancel"]
        }
        OutboxCard {
            Layout.topMargin: Units.xxl
            heading: "Not sent"
            headingSymbol: "exclamationmark.triangle.fill"
            headingColor: Theme.danger
            rowSpacing: Units.xxs
            detailIsError: true
            rows: ListModel {
                ListElement { subject: "Re: Lease renewal"; detail: "The server refused the message: 552 Message size exceeds the limit of 25 MB for this account, so it was not sent and will not be tried again." }
            }
            buttons: ["Try again", "Edit", "Discard"]
        }
        DemoBanner { Layout.topMargin: Units.xxl }
    }
}
