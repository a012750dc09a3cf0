import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// One draft being edited, full (title row and the card in a column of at
// most 760 points, centred) or docked (the card alone, with its shadow).
// The full column keeps 40 points at each side while its card fits, and
// gives up to 28 of them before the card's bar would be cut.
// A place shows one style only, so the view is built for the style its
// view model has when it is made. Escape anywhere inside closes it as
// "Close" does, once open menus and popups have had it.
FocusScope {
    id: view

    property ComposerViewModel composer
    readonly property bool full: composer !== null && composer.isFull
    // The narrowest the card can be with its whole bottom bar in it, and
    // the narrowest this view can be for that (the full style's sides).
    readonly property real cardMinimumWidth: layout.item ? layout.item.cardMinimumWidth : 0
    readonly property real minimumWidth: cardMinimumWidth + (full ? 80 : 0)

    objectName: "composerView"
    // The keyboard in it stays there after a command of the palette.
    readonly property bool writesMessage: true
    implicitHeight: layout.item ? layout.item.implicitHeight : 0
    Accessible.role: Accessible.Grouping
    Accessible.name: composer ? composer.title : ""

    Keys.onEscapePressed: (event) => {
        event.accepted = true
        view.composer.close()
    }

    Loader {
        id: layout
        anchors.fill: parent
        active: view.composer !== null
        focus: true
        sourceComponent: view.full ? fullLayout : dockedLayout
    }

    Component {
        id: fullLayout
        FocusScope {
            readonly property real cardMinimumWidth: fullCard.minimumWidth
            focus: true
            ColumnLayout {
                objectName: "composerColumn"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 32
                width: Math.max(0, Math.min(760, Math.max(parent.width - 80, Math.min(parent.width - 24, view.cardMinimumWidth))))
                height: Math.max(0, parent.height - 32 - 20)
                spacing: Units.xxl

                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        objectName: "composerTitle"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignBaseline
                        text: view.composer.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Typography.title
                        color: Theme.primaryText
                    }
                    GhostButtonStyle {
                        objectName: "composerClose"
                        Layout.alignment: Qt.AlignBaseline
                        text: "Close"
                        size: ButtonSize.Regular
                        color: Theme.secondaryText
                        Controls.ToolTip.text: "Close and keep the message in Drafts"
                        Controls.ToolTip.visible: hovered
                        Controls.ToolTip.delay: 600
                        onClicked: view.composer.close()
                    }
                }
                ComposerCard {
                    id: fullCard
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    focus: true
                    composer: view.composer
                }
            }
        }
    }

    Component {
        id: dockedLayout
        FocusScope {
            readonly property real cardMinimumWidth: dockedCard.minimumWidth
            focus: true
            implicitHeight: dockedCard.implicitHeight
            Shadow {
                anchors.fill: dockedCard
                radius: Units.radiusSheet
                blur: 16
                strength: 0.08
                offsetY: 6
            }
            ComposerCard {
                id: dockedCard
                width: parent.width
                height: implicitHeight
                focus: true
                composer: view.composer
            }
        }
    }

    DiscardDialog {
        composer: view.composer
    }
}
