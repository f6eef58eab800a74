import QtQuick

// An OSC cue on the effects row: a 20-pixel glyph centred on the whole pixel of its position (as the bar
// and beat lines are drawn), dimmed while OSC is off.
Item {
    id: glyph

    property real basePosition: 0
    property real viewScale: 1.0
    property bool editable: false
    property bool selected: false
    property bool enableOsc: true
    property string glyphPath: "qrc:/images/sfx.svg"
    property bool dragging: false

    signal clicked()
    signal doubleClicked()
    signal dragged(real start, real end)

    function drawnX() { return Math.round(basePosition * viewScale) - width / 2 }
    width: 20
    height: 20
    x: dragging ? x : drawnX()
    z: 5000
    opacity: enableOsc ? 1.0 : 0.3

    Rectangle {
        anchors.fill: parent
        radius: 3
        color: "transparent"
        border.color: "white"
        visible: glyph.selected
    }
    Image {
        anchors.fill: parent
        anchors.margins: 2
        sourceSize: Qt.size(16, 16)
        source: glyph.glyphPath
    }
    TimeLineDragArea {
        item: glyph
        anchors.fill: parent
        enabled: glyph.editable
        onClicked: glyph.clicked()
        onDoubleClicked: if (glyph.enableOsc) glyph.doubleClicked()
        onDropped: (x) => {
            const centre = (x + glyph.width / 2) / glyph.viewScale
            glyph.dragged(centre, centre)
        }
    }
}
