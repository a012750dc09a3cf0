import QtQuick

// A newsletter laid out in tables: on a white card in both appearances,
// its "cid:" pictures resolved to data URLs; the list offers Unsubscribe.
MessageScreen {
    messages: [{ name: "paper", expanded: true }]
}
