import QtQuick

// Plain text with web and mail addresses as links in the accent colour;
// five or more recipients are counted.
MessageScreen {
    messages: [{ name: "plain-links", expanded: true }]
}
