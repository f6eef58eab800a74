import QtQuick

// A caesura mark on the edits row, drawn from the whole pixel of its position (as the bar and beat lines
// are); drags along the row when editable.
Item {
    id: caesura

    property real basePosition: 0
    property real viewScale: 1.0
    property bool editable: false
    property bool selected: false
    property bool dragging: false

    signal clicked()
    signal doubleClicked()
    signal dragged(real start, real end)

    function drawnX() { return Math.round(viewScale * basePosition) }
    width: 11
    height: 16
    x: dragging ? x : drawnX()
    z: x

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: "white"
        visible: caesura.selected
    }
    Image {
        x: 1
        y: 3
        width: 10
        height: 10
        sourceSize: Qt.size(10, 10)
        source: "qrc:/images/caesura.svg"
    }
    TimeLineDragArea {
        item: caesura
        anchors.fill: parent
        enabled: caesura.editable
        onClicked: caesura.clicked()
        onDoubleClicked: caesura.doubleClicked()
        onDropped: (x) => caesura.dragged(x / caesura.viewScale, (x + caesura.width) / caesura.viewScale)
    }
}
