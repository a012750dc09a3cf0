import QtQuick
SetupScreen { sample: "connecting-running" }
