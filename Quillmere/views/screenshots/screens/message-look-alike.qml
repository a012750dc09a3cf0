import QtQuick

// A sender whose name claims a brand its address doesn't belong to.
MessageScreen {
    messages: [{ name: "look-alike", expanded: true }]
}
