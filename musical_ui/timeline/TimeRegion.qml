import QtQuick

// A change-log region of a timeline row: position and width in unscaled pixels, drawn at viewScale
// with each edge on the whole pixel of its position, as the bar and beat lines are drawn.
// The body drags along the row and the 3-pixel handles at its ends resize it (only when editable); a
// release reports the new bounds in unscaled pixels, and only when they differ from the drawn ones. A
// click anywhere on the region, its handles included, selects it.
Rectangle {
    id: region

    property real basePosition: 0
    property real baseWidth: 0
    property real viewScale: 1.0
    property color baseColor: "#cccccc"
    property bool editable: false
    property bool selected: false

    signal clicked()
    signal doubleClicked()
    signal dragged(real start, real end, bool adjustLeft, bool adjustRight)

    function basePositionSet(position: double) { basePosition = position }
    function viewScaleSet(scale: double) { viewScale = scale }

    // The drawn bounds follow the base values except while the operator drags.
    property bool dragging: false
    function drawnX() { return Math.round(basePosition * viewScale) }
    function drawnWidth() { return Math.max(1, Math.round((basePosition + baseWidth) * viewScale) - drawnX()) }
    // Ends a handle's drag: the bounds follow the base values again (the handle assigned them, which
    // undid their bindings).
    function endDragInPlace() {
        dragging = false
        x = Qt.binding(() => region.dragging ? region.x : region.drawnX())
        width = Qt.binding(() => region.dragging ? region.width : region.drawnWidth())
    }
    x: dragging ? x : drawnX()
    width: dragging ? width : drawnWidth()
    height: parent ? parent.height : 16
    z: x
    opacity: 0.7
    radius: 3
    color: body.containsMouse ? Qt.lighter(baseColor, 1.3) : baseColor
    border.color: Qt.lighter(color, 1.1)

    Rectangle {
        objectName: "selectionFrame"
        anchors.fill: parent
        color: "transparent"
        border.color: "white"
        border.width: 1
        radius: parent.radius
        visible: region.selected
    }

    TimeLineDragArea {
        id: body
        item: region
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        onClicked: region.clicked()
        onDoubleClicked: region.doubleClicked()
        onDropped: (x) => region.dragged(x / region.viewScale, (x + region.width) / region.viewScale, false, false)
    }

    // An end handle resizes only once the pointer moved while pressed (as far as the body's drag
    // threshold); a press and release in place is a click on the region. A canceled press puts the
    // bounds back and reports nothing.
    component Handle: MouseArea {
        required property bool leftEdge
        width: 3
        height: region.height
        enabled: region.editable
        cursorShape: Qt.SizeHorCursor
        property real pressX: 0
        property bool resizing: false
        onPressed: (mouse) => { pressX = mouse.x; resizing = false; region.dragging = true }
        // The handle moves with the edge it drags, so each step is measured from the press point anew.
        onPositionChanged: (mouse) => {
            const dx = mouse.x - pressX
            if (!resizing && Math.abs(dx) < body.drag.threshold)
                return
            resizing = true
            if (leftEdge) {
                const right = region.x + region.width
                const newX = Math.min(region.x + dx, right - 3)
                region.width = right - newX
                region.x = newX
            } else {
                region.width = Math.max(width, region.width + dx)
            }
        }
        onReleased: {
            const moved = leftEdge ? region.x !== region.drawnX() : region.width !== region.drawnWidth()
            // Read before the drag ends, which puts the bounds back where they are drawn.
            const start = region.x / region.viewScale
            const end = (region.x + region.width) / region.viewScale
            region.endDragInPlace()
            if (!resizing || !moved)
                return
            if (leftEdge)
                region.dragged(Math.min(start, end - 3), end, true, false)
            else
                region.dragged(start, Math.max(end, start + 3), false, true)
        }
        onClicked: { if (!resizing) region.clicked() }
        onDoubleClicked: region.doubleClicked()
        onCanceled: { resizing = false; region.endDragInPlace() }
    }

    Handle {
        objectName: "leftHandle"
        leftEdge: true
    }

    Handle {
        objectName: "rightHandle"
        leftEdge: false
        anchors.right: parent.right
    }
}
