import QtQuick
import Quillmere

// The messages whose sending failed, with their error, Try again, Edit and
// Discard.
OutboxCard {
    required property OutboxCardsModel cards

    objectName: "failedSends"
    heading: "Not sent"
    headingSymbol: "exclamationmark.triangle.fill"
    headingColor: Theme.danger
    rows: cards.failed
    rowSpacing: Units.xxs
    detailIsError: true
    buttons: ["Try again", "Edit", "Discard"]
    onButtonClicked: (title, id) => {
        if (title === "Try again") cards.retry(id)
        else if (title === "Edit") cards.edit(id)
        else cards.remove(id)
    }
}
