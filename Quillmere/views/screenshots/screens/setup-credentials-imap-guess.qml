import QtQuick
SetupScreen { sample: "credentials-imap-guess" }
