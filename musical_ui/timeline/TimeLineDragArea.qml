import QtQuick

// The mouse area that drags a change-log item of a timeline row along the row, while the item is
// editable. The item keeps the pressed point under the pointer, and a release reports where it was
// dropped (`dropped(x)`, in the row's pixels) only when that is not where the item is drawn: released
// where it was picked up, it reports nothing. The item has `editable`, `dragging` (true while the
// button is held: its x stays where the drag put it) and `drawnX()`, where it is drawn otherwise.
// A canceled press (Escape while the button is held, see TimeLine.qml) puts the item back and reports
// nothing.
MouseArea {
    id: area

    required property Item item

    signal dropped(real x)

    drag.target: item.editable ? item : null
    drag.axis: Drag.XAxis
    drag.threshold: 2
    drag.smoothed: false
    onPressed: item.dragging = true
    onReleased: {
        // Read before `dragging` goes, which puts the item back where it is drawn.
        const x = item.x
        item.dragging = false
        if (x !== item.drawnX())
            area.dropped(x)
    }
    onCanceled: item.dragging = false
}
