import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The send-later panel: a month calendar (days before a minute from now
// closed), hour and minute fields, the moment as the app writes it, Cancel
// and Schedule (also Return).
FocusScope {
    id: panel

    required property ComposerViewModel composer
    // The month the calendar shows; follows the chosen day.
    property int shownYear: composer.scheduleYear
    property int shownMonth: composer.scheduleMonth
    // The footer's width with the moment on one line beside the buttons.
    readonly property real footerWidth: footer.implicitWidth

    objectName: "schedulePanel"
    focus: true
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    Keys.onReturnPressed: composer.scheduleChosenTime()
    Keys.onEnterPressed: composer.scheduleChosenTime()

    // The keys move the chosen day, and the calendar shows its month.
    function moveChosenDay(days) {
        composer.moveScheduleDay(days)
        shownYear = composer.scheduleYear
        shownMonth = composer.scheduleMonth
    }

    function showMonth(step) {
        const index = shownYear * 12 + (shownMonth - 1) + step
        shownYear = Math.floor(index / 12)
        shownMonth = index % 12 + 1
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: Units.l

        Text {
            text: "Send later"
            font: Typography.textSemibold
            color: Theme.primaryText
        }

        // The calendar, its month and the arrows between months.
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Units.xxs
            RowLayout {
                Layout.fillWidth: true
                Text {
                    objectName: "scheduleMonthTitle"
                    Layout.fillWidth: true
                    text: Qt.locale().standaloneMonthName(panel.shownMonth - 1) + " " + panel.shownYear
                    textFormat: Text.PlainText
                    font: Typography.textSemibold
                    color: Theme.primaryText
                }
                IconButton {
                    objectName: "previousMonth"
                    symbol: "chevron.left"
                    label: "Previous month"
                    size: 22
                    focusPolicy: Qt.TabFocus
                    onClicked: panel.showMonth(-1)
                }
                IconButton {
                    objectName: "nextMonth"
                    symbol: "chevron.right"
                    label: "Next month"
                    size: 22
                    focusPolicy: Qt.TabFocus
                    onClicked: panel.showMonth(1)
                }
            }
            Controls.DayOfWeekRow {
                Layout.fillWidth: true
                locale: grid.locale
                delegate: Text {
                    required property string shortName
                    text: shortName
                    font: Typography.caption2Medium
                    color: Theme.tertiaryText
                    horizontalAlignment: Text.AlignHCenter
                }
            }
            Controls.MonthGrid {
                id: grid
                objectName: "scheduleMonthGrid"
                Layout.fillWidth: true
                year: panel.shownYear
                month: panel.shownMonth - 1
                spacing: Units.xxxs
                // One Tab stop: the arrow keys move the chosen day.
                activeFocusOnTab: true
                Accessible.role: Accessible.Table
                Accessible.name: "Day"
                Keys.onLeftPressed: panel.moveChosenDay(-1)
                Keys.onRightPressed: panel.moveChosenDay(1)
                Keys.onUpPressed: panel.moveChosenDay(-7)
                Keys.onDownPressed: panel.moveChosenDay(7)
                delegate: Controls.AbstractButton {
                    id: dayCell
                    required property var model
                    readonly property bool inMonth: model.month === grid.month
                    readonly property bool chosen: model.year === panel.composer.scheduleYear
                                                   && model.month + 1 === panel.composer.scheduleMonth
                                                   && model.day === panel.composer.scheduleDay
                    implicitHeight: Units.controlHeight
                    enabled: panel.composer.isSchedulableDay(model.year, model.month + 1, model.day)
                    focusPolicy: Qt.NoFocus
                    onClicked: panel.composer.setScheduleDay(model.year, model.month + 1, model.day)
                    background: Rectangle {
                        anchors.centerIn: parent
                        width: 26
                        height: 26
                        radius: 13
                        color: dayCell.chosen ? Theme.accent : dayCell.hovered && dayCell.enabled ? Theme.subtleFill : "transparent"
                    }
                    contentItem: Text {
                        text: dayCell.model.day
                        font: dayCell.model.today ? Typography.footnoteBold : Typography.footnote
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        opacity: dayCell.inMonth ? 1 : 0.5
                        color: dayCell.chosen ? "white" : !dayCell.enabled ? Theme.tertiaryText
                             : dayCell.model.today ? Theme.accentText : Theme.primaryText
                    }
                }
            }
        }

        // Hours and minutes, with no lower bound: the moment is clamped when scheduling.
        RowLayout {
            Layout.fillWidth: true
            Text {
                text: "Time"
                font: Typography.text
                color: Theme.secondaryText
            }
            Item { Layout.fillWidth: true }
            TimeField {
                objectName: "scheduleHour"
                from: 0
                to: 23
                value: panel.composer.scheduleHour
                onValueModified: panel.composer.setScheduleTime(value, panel.composer.scheduleMinute)
            }
            Text {
                text: ":"
                font: Typography.text
                color: Theme.secondaryText
            }
            TimeField {
                objectName: "scheduleMinute"
                from: 0
                to: 59
                value: panel.composer.scheduleMinute
                onValueModified: panel.composer.setScheduleTime(panel.composer.scheduleHour, value)
            }
        }

        RowLayout {
            id: footer
            Layout.fillWidth: true
            spacing: Units.s
            Text {
                objectName: "scheduleSummary"
                Layout.fillWidth: true
                text: panel.composer.scheduleSummary
                textFormat: Text.PlainText
                font: Typography.meta
                color: Theme.tertiaryText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            SecondaryButtonStyle {
                objectName: "scheduleCancel"
                text: "Cancel"
                size: ButtonSize.Small
                focusPolicy: Qt.TabFocus
                onClicked: panel.composer.showsSchedulePicker = false
            }
            PrimaryButtonStyle {
                objectName: "scheduleButton"
                text: "Schedule"
                size: ButtonSize.Small
                focusPolicy: Qt.TabFocus
                onClicked: panel.composer.scheduleChosenTime()
            }
        }
    }

    // The panel floats over the window, and so over the window's own ring:
    // its controls show the keyboard's place with a ring of its own.
    FocusRing {
        anchors.fill: parent
    }
}
