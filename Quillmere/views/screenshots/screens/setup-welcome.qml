import QtQuick
SetupScreen { sample: "welcome" }
