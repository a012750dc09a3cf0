import QtQuick
// The welcome page in a small first-run window (1024 by 600).
SetupScreen { sample: "welcome"; width: 1024; height: 600 }
