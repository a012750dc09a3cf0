import QtQuick
import QtQuick.Layouts
import Quillmere

// The first page of the first-run wizard: the mark, the services it works
// with, the headline, "Add your first account" and three promises. Each
// element settles in once, with its own delay; under reduced motion they
// only fade (the badges together, at once).
ColumnLayout {
    id: page

    property SetupFlow flow
    property AppModel model
    property bool isSheet: false
    property var frame
    readonly property bool active: frame ? frame.isCurrent : true
    readonly property var providers: [["gmail", "Gmail"], ["icloud", "iCloud"], ["outlook", "Outlook"],
                                      ["yahoo", "Yahoo"], ["fastmail", "Fastmail"]]

    objectName: "welcomeStep"
    spacing: 0

    function addAccount() {
        if (flow.step !== 1) flow.step = 1;
    }

    AppMark {
        id: mark
        objectName: "welcomeMark"
        Layout.alignment: Qt.AlignHCenter
        Layout.bottomMargin: Units.xl
        size: 96
        opacity: 0
        scale: Motion.reduced ? 1 : 0.92
    }

    Row {
        id: services
        objectName: "welcomeServices"
        Layout.alignment: Qt.AlignHCenter
        Layout.bottomMargin: 32
        spacing: Units.l
        Accessible.role: Accessible.StaticText
        Accessible.name: "Works with Gmail, iCloud, Outlook, Yahoo, Fastmail and any IMAP account"

        Repeater {
            id: badges
            model: page.providers
            ServiceBadge {
                id: badge
                required property var modelData
                required property int index
                provider: modelData[0]
                name: modelData[1]
                opacity: 0
                transform: Translate { id: badgeShift; y: Motion.reduced ? 0 : -10 }
                Arrival {
                    running: true
                    item: badge
                    shift: badgeShift
                    delay: Motion.staggerDelay + Motion.staggerStep * badge.index
                    duration: Motion.stepDuration
                    spring: !Motion.reduced
                }
            }
        }
        Text {
            id: anyImap
            anchors.verticalCenter: parent.verticalCenter
            text: "+ any IMAP"
            font: Typography.footnoteMedium
            color: Theme.tertiaryText
            opacity: 0
            Accessible.ignored: true
        }
    }

    ColumnLayout {
        id: headline
        Layout.alignment: Qt.AlignHCenter
        Layout.fillWidth: true
        spacing: Units.xl
        opacity: 0
        transform: Translate { id: headlineShift; y: Motion.reduced ? 0 : 6 }

        Text {
            objectName: "welcomeHeadline"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font, -2)
            text: "Every inbox,\nin one calm place."
            font: Typography.serif(40)
            color: Theme.primaryText
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.min(480, page.width)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font, 3)
            text: "Gmail, Outlook, iCloud, Yahoo and the rest, together in one fast desktop app, with an assistant that never sends your mail anywhere."
            font: Typography.lead
            color: Theme.secondaryText
        }
    }

    PinnedActions {
        id: action
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 32
        implicitWidth: addButton.implicitWidth
        implicitHeight: addButton.implicitHeight
        opacity: 0
        PrimaryButtonStyle {
            id: addButton
            objectName: "addFirstAccount"
            size: ButtonSize.Large
            text: "Add your first account"
            onClicked: page.addAccount()
        }
    }

    RowLayout {
        id: promises
        objectName: "welcomePromises"
        Layout.fillWidth: true
        Layout.topMargin: 48
        spacing: Units.l
        opacity: 0

        PromiseCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            symbol: "lock"
            title: "Private by design"
            detail: "Mail goes straight between this computer and your provider. Passwords stay in your keyring."
        }
        PromiseCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            symbol: "sparkles"
            title: "AI on your computer"
            detail: "Summaries, drafts and answers about your mail, run on this computer, never in a cloud."
        }
        PromiseCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            symbol: "bolt"
            title: "Fast, even offline"
            detail: "Single-key triage and instant search. It all syncs when you're back online."
        }
    }

    Shortcut {
        enabled: page.active
        sequences: ["Return", "Enter"]
        onActivated: page.addAccount()
    }

    Translate { id: still }
    ParallelAnimation {
        running: true
        NumberAnimation {
            target: mark; property: "opacity"; to: 1
            duration: Motion.stepDuration
            easing.type: Motion.stepEasing; easing.bezierCurve: Motion.springCurve
        }
        NumberAnimation {
            target: mark; property: "scale"; to: 1
            duration: Motion.stepDuration
            easing.type: Motion.stepEasing; easing.bezierCurve: Motion.springCurve
        }
        Arrival { item: anyImap; shift: still; delay: 450; duration: 300 }
        Arrival { item: headline; shift: headlineShift; delay: 300; duration: 400 }
        Arrival { item: action; shift: still; delay: 400; duration: 300 }
        Arrival { item: promises; shift: still; delay: 550; duration: 400 }
    }
}
