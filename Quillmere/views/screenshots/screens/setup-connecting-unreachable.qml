import QtQuick
SetupScreen { sample: "connecting-unreachable" }
