import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The newsletters and mailing lists the user gets mail from, busiest first,
// with Show, Archive All and Unsubscribe (after a confirmation) per sender.
// What it shows and does is decided by SubscriptionsModel.
Rectangle {
    id: view

    required property AppModel model

    color: Theme.textBackground

    SubscriptionsModel {
        id: subscriptionsModel
        app: view.model
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SubscriptionsHeader {
            Layout.fillWidth: true
            subtitle: subscriptionsModel.subtitle
            onRefresh: subscriptionsModel.refresh()
        }
        Hairline { Layout.fillWidth: true }

        EmptyState {
            objectName: "subscriptionsEmpty"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: subscriptionsModel.rows.count === 0
            symbol: "newspaper"
            title: "No subscriptions yet"
            detail: "Newsletters and mailing lists you receive will show up here, busiest first."
        }

        Controls.ScrollView {
            id: scroller
            objectName: "subscriptionsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: subscriptionsModel.rows.count > 0
            contentWidth: availableWidth
            Controls.ScrollBar.vertical.policy: Controls.ScrollBar.AsNeeded

            Item {
                width: scroller.availableWidth
                implicitHeight: content.implicitHeight + 2 * 24

                ColumnLayout {
                    id: content
                    y: 24
                    width: Math.min(parent.width - 2 * 40, 900)
                    x: (parent.width - width) / 2
                    spacing: 0

                    Text {
                        Layout.fillWidth: true
                        Layout.bottomMargin: Units.xl
                        text: "Newsletters and lists you get mail from, busiest first. Unsubscribe in one click, or clear a sender out of your inbox."
                        font: Typography.text
                        color: Theme.tertiaryText
                        wrapMode: Text.Wrap
                        lineHeightMode: Text.FixedHeight
                        lineHeight: Typography.lineHeight(font)
                    }
                    Card {
                        Layout.fillWidth: true
                        implicitHeight: rows.implicitHeight
                        radius: Units.radiusCard
                        padding: 0

                        Column {
                            id: rows
                            width: parent.width
                            Repeater {
                                model: subscriptionsModel.rows
                                SubscriptionRow {
                                    required property var model
                                    required property int index
                                    width: rows.width
                                    row: model
                                    first: index === 0
                                    onShow: subscriptionsModel.show(model.id)
                                    onArchiveAll: subscriptionsModel.archiveAll(model.id)
                                    onUnsubscribe: subscriptionsModel.requestUnsubscribe(model.id)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    UnsubscribeDialog {
        subscriptions: subscriptionsModel
    }
}
