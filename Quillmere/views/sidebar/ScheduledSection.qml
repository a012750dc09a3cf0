import QtQuick
import Quillmere

// The messages waiting to be sent at a later time, with Edit and Cancel.
OutboxCard {
    required property OutboxCardsModel cards

    objectName: "scheduledSection"
    heading: "Scheduled"
    headingSymbol: "clock"
    rows: cards.scheduled
    rowSpacing: 3
    buttons: ["Edit", "Cancel"]
    onButtonClicked: (title, id) => title === "Edit" ? cards.edit(id) : cards.remove(id)
}
