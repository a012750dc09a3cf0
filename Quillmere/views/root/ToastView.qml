import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Quillmere

// The toast on screen: a dark capsule with the toast's symbol and message
// and, for a toast with an action, the action button and a ring that empties
// over the toast's lifetime. Every toast looks alike whatever its tone.
Item {
    id: view

    // The Toast: id, message, symbol, tone, actionTitle ("" for none), duration (seconds).
    required property var toast
    // The application model; its runToastAction() reads the toast's action,
    // dismisses the toast, runs the action and shows a held-back toast.
    required property var model
    // The share of the countdown still to run, from 1 to 0.
    property real remaining: 1
    // Holds the countdown where it is (used by the screenshots).
    property bool paused: false
    // Set as the view leaves: its button no longer acts, since the model's
    // toast (and action) may already be the next one.
    property bool leaving: false

    readonly property bool hasAction: !!toast && !!toast.actionTitle
    readonly property var toastId: toast ? toast.id : undefined

    // A view kept without a toast is none on screen.
    objectName: toast ? "toastView" : ""
    implicitWidth: Math.min(520, row.implicitWidth + 16 + (hasAction ? 6 : 16))
    implicitHeight: Math.max(38, row.implicitHeight)
    width: implicitWidth
    height: implicitHeight

    Accessible.role: Accessible.AlertMessage
    Accessible.name: toast ? toast.message + (hasAction ? ", " + toast.actionTitle : "") : ""

    // A new toast, even with the same text, starts a full ring.
    onToastIdChanged: restartCountdown()
    onPausedChanged: {
        if (!countdown.running) return
        if (paused) countdown.pause()
        else countdown.resume()
    }
    Component.onCompleted: restartCountdown()

    function restartCountdown() {
        countdown.stop()
        remaining = 1
        if (hasAction) {
            countdown.duration = Math.max(0, (toast.duration || 6) * 1000)
            countdown.start()
            if (paused) countdown.pause()
        }
    }

    NumberAnimation {
        id: countdown
        target: view
        property: "remaining"
        from: 1
        to: 0
        easing.type: Easing.Linear
    }

    Shadow {
        anchors.fill: parent
        radius: Units.radiusCard
        blur: 16
        strength: 0.18
        offsetY: 6
    }
    Rectangle {
        anchors.fill: parent
        radius: Units.radiusCard
        color: Theme.ink
    }
    // A click on the toast is the toast's: beside the button it does
    // nothing, and never reaches what lies under the toast.
    MouseArea {
        objectName: "toastClickGuard"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Units.xl
        anchors.rightMargin: view.hasAction ? 6 : 16
        spacing: Units.l

        Item {
            objectName: "toastSymbolArea"
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            Layout.alignment: Qt.AlignVCenter

            Shape {
                objectName: "toastRing"
                anchors.fill: parent
                visible: view.hasAction
                ShapePath {
                    strokeColor: Qt.rgba(Theme.onInk.r, Theme.onInk.g, Theme.onInk.b, 0.15)
                    strokeWidth: 1.5
                    fillColor: "transparent"
                    capStyle: ShapePath.FlatCap
                    PathAngleArc { centerX: 10; centerY: 10; radiusX: 9.25; radiusY: 9.25; startAngle: 0; sweepAngle: 360 }
                }
                ShapePath {
                    strokeColor: Qt.rgba(Theme.onInk.r, Theme.onInk.g, Theme.onInk.b, 0.75)
                    strokeWidth: 1.5
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    PathAngleArc { centerX: 10; centerY: 10; radiusX: 9.25; radiusY: 9.25; startAngle: -90; sweepAngle: 360 * view.remaining }
                }
            }
            Icon {
                objectName: "toastSymbol"
                anchors.centerIn: parent
                name: view.toast ? view.toast.symbol : ""
                size: view.hasAction ? 9.5 : 12
                color: Qt.rgba(Theme.onInk.r, Theme.onInk.g, Theme.onInk.b, 0.7)
            }
        }

        Text {
            objectName: "toastMessage"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: view.toast ? view.toast.message : ""
            textFormat: Text.PlainText
            font: Typography.label
            color: Theme.onInk
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font)
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        PlainPointerButtonStyle {
            id: actionButton
            objectName: "toastAction"
            visible: view.hasAction
            Layout.alignment: Qt.AlignVCenter
            Layout.minimumWidth: implicitWidth
            implicitWidth: actionLabel.implicitWidth + 20
            implicitHeight: Units.controlHeightSmall
            // The keyboard stays where it was.
            focusPolicy: Qt.NoFocus
            onClicked: if (!view.leaving) view.model.runToastAction()

            background: Rectangle {
                radius: Units.radiusChip
                color: Qt.rgba(Theme.onInk.r, Theme.onInk.g, Theme.onInk.b, 0.14)
            }
            contentItem: Item {
                Row {
                    id: actionLabel
                    anchors.centerIn: parent
                    spacing: Units.xs
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: view.hasAction ? view.toast.actionTitle : ""
                        textFormat: Text.PlainText
                        font: Typography.textSemibold
                        color: Theme.onInk
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Z"
                        font: Typography.keyCap
                        color: Theme.onInk
                        opacity: 0.6
                    }
                }
            }
        }
    }
}
