import QtQuick

// A conversation: two earlier messages collapsed to one line each, the
// latest expanded with its header, recipients and plain-text body.
MessageScreen {
    messages: [{ name: "priya", expanded: false }, { name: "marco", expanded: false },
               { name: "plain-links", expanded: true }]
}
