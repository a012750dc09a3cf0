import QtQuick
SetupScreen { sample: "done" }
