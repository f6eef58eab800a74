import QtQuick
import com.fernwhistlestudios.brix_ui

// Black strip with a drop shadow that groups the BubbleButtons placed inside it.
Item {
    id: bar

    default property alias contents: row.data
    property int shadowOffsetSize: 2
    property int pad: 0
    property int borderSize: 1

    implicitWidth: row.implicitWidth + pad
    implicitHeight: row.implicitHeight + pad

    BrixDropShadow {
        objectName: "shadow"
        anchors.fill: frame
        source: outline
        horizontalOffset: bar.shadowOffsetSize
        verticalOffset: bar.shadowOffsetSize
        radius: 8
        spread: 0
        samples: 32
        color: "#44000000"
        transparentBorder: true
        // Drawn once into a texture: the blur is not worked out again in every frame.
        cached: true
    }

    // The shadow's source: the frame's rectangle without the buttons, under the (opaque) frame. The
    // shadow is cast by the frame's outline alone, so a button that changes (a glow step, a press)
    // does not make the shadow draw itself again in a second frame.
    Rectangle {
        id: outline
        objectName: "shadowOutline"
        x: frame.x
        y: frame.y
        width: frame.width
        height: frame.height
        color: "black"
    }

    Rectangle {
        id: frame
        x: bar.pad / 2
        y: bar.pad / 2
        width: row.implicitWidth + 2 * bar.borderSize
        height: row.implicitHeight + 2 * bar.borderSize
        color: "black"
        border.color: "black"
        border.width: bar.borderSize

        Row {
            id: row
            x: bar.borderSize
            y: bar.borderSize
            spacing: 1
        }
    }
}
