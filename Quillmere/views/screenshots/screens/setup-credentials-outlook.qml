import QtQuick
SetupScreen { sample: "credentials-outlook" }
