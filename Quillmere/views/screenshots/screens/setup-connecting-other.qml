import QtQuick
SetupScreen { sample: "connecting-other" }
