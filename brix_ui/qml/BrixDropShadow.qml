import QtQuick
import Qt5Compat.GraphicalEffects

// A drop shadow that every scene graph draws. With a GPU scene graph it is the blurred shadow effect;
// the software scene graph draws no shader effect, so there the blurred edge is a few rounded
// rectangles of the shadow's colour under the caster, each wider and fainter, which together give the
// shadow's colour under the caster and fade out over about half the blur radius beyond its edge.
// Fill the caster with it (anchors.fill) and place it before the caster.
Item {
    id: root

    property var source
    property real horizontalOffset: 0
    property real verticalOffset: 0
    property real radius: 0
    property int samples: 0
    property real spread: 0
    property color color: "black"
    property bool transparentBorder: false
    property bool cached: false
    // The caster's corner radius, which the software form follows.
    property real cornerRadius: 0

    readonly property bool drawnInSoftware: GraphicsInfo.api === GraphicsInfo.Software
    readonly property int softwareRings: 4

    DropShadow {
        objectName: "blurredShadow"
        anchors.fill: parent
        visible: !root.drawnInSoftware
        source: root.source
        horizontalOffset: root.horizontalOffset
        verticalOffset: root.verticalOffset
        radius: root.radius
        samples: root.samples
        spread: root.spread
        color: root.color
        transparentBorder: root.transparentBorder
        cached: root.cached
    }

    Item {
        id: rings
        objectName: "softwareShadow"
        x: root.horizontalOffset
        y: root.verticalOffset
        width: root.width
        height: root.height
        visible: root.drawnInSoftware

        Repeater {
            model: root.drawnInSoftware ? root.softwareRings : 0

            Rectangle {
                required property int index
                readonly property real grow: root.radius * (index + 0.5) / (2 * root.softwareRings)
                x: -grow
                y: -grow
                width: rings.width + 2 * grow
                height: rings.height + 2 * grow
                radius: root.cornerRadius + grow
                // The rings' alphas compose to the shadow's own where all of them overlap.
                color: Qt.rgba(root.color.r, root.color.g, root.color.b,
                               1 - Math.pow(1 - root.color.a, 1 / root.softwareRings))
            }
        }
    }
}
