import QtQuick
import QtQuick.Layouts
import Quillmere

// The mark at several sizes, provider logos with their fallbacks, and the
// illustrations.
Rectangle {
    color: Theme.windowBackground
    width: 640
    height: column.implicitHeight + 48

    ColumnLayout {
        id: column
        x: 24
        y: 24
        spacing: 18

        SectionLabel { text: "Application mark (24, 39, 40, 64, 96)" }
        Row {
            spacing: Units.xxl
            AppMark { size: 24 }
            AppMark { size: 39 }
            AppMark { size: 40 }
            AppMark { size: 64 }
            AppMark { size: 96 }
        }
        SectionLabel { text: "Provider logos (32): gmail, icloud, outlook, yahoo, fastmail, imap, missing" }
        Row {
            spacing: Units.xxl
            Repeater {
                model: ["gmail", "icloud", "outlook", "yahoo", "fastmail", "imap", "nosuchprovider"]
                delegate: ProviderLogo { required property string modelData; provider: modelData; size: 32 }
            }
        }
        SectionLabel { text: "Illustrations (112): inbox-zero, no-results, connected" }
        Row {
            spacing: Units.xxxl
            Illustration { name: "inbox-zero" }
            Illustration { name: "no-results" }
            Illustration { name: "connected" }
        }
    }
}
