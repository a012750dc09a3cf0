import QtQuick
SetupScreen { sample: "connecting-rejected" }
