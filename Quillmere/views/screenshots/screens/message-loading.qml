import QtQuick

// A body not fetched yet: the placeholder lines.
MessageScreen {
    messages: [{ name: "loading", expanded: true }]
}
