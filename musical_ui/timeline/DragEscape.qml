import QtQuick

// Escape while `mouseArea` is pressed ends its drag where it began: hiding the area for a moment
// takes the pointer from it, so the area cancels its press (its `canceled` handler puts the item back
// where it is drawn) and gets no release, which reports neither a drop nor a click.
Shortcut {
    required property MouseArea mouseArea

    sequence: "Escape"
    enabled: mouseArea.pressed
    onActivated: {
        mouseArea.visible = false
        mouseArea.visible = true
    }
}
