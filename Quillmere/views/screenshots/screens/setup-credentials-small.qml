import QtQuick
// The credentials page in a small first-run window (1024 by 600): taller
// than the window, it opens at its top with its actions at the bottom edge.
SetupScreen { sample: "credentials-imap-found"; width: 1024; height: 600 }
