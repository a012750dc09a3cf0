import QtQuick

// A message of the drafts folder: the badge and the way back to the composer.
MessageScreen {
    messages: [{ name: "draft", expanded: true }]
}
