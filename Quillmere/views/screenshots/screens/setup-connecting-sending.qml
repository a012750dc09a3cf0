import QtQuick
SetupScreen { sample: "connecting-sending" }
