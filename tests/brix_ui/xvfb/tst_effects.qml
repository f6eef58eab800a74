import QtQuick
import QtTest
import com.fernwhistlestudios.brix_ui

// Effects draw nothing on the offscreen platform; these checks run under Xvfb with Mesa.
Item {
    id: root
    width: 300
    height: 200

    BrixTheme { id: theme }

    Rectangle { anchors.fill: parent; color: "#808080" }

    Component { id: bubbleButton; BubbleButton { x: 20; y: 20; imageSource: "qrc:/images/test_icon.svg" } }
    Component {
        id: buttonBar
        BubbleButtonBar {
            x: 20
            y: 20
            BubbleButton { imageSource: "qrc:/images/test_icon.svg" }
            BubbleButton { objectName: "glowing"; imageSource: "qrc:/images/test_icon.svg"; radiant: true }
        }
    }
    Component { id: graphicButton; GraphicButton { x: 20; y: 20; text: "Cut" } }

    TestCase {
        name: "Effects"
        when: windowShown

        function colourAt(item, x, y) {
            waitForRendering(item)
            var image = grabImage(root)
            var point = item.mapToItem(root, x, y)
            return image.pixel(Math.round(point.x), Math.round(point.y))
        }

        function test_tints_by_state_data() {
            // A point on the face beside the icon, and the centre of the (white) icon.
            return [
                { tag: "radiant face glows blue", props: { radiant: true }, x: 4, y: 26, blue: true },
                { tag: "plain face stays grey", props: {}, x: 4, y: 26, blue: false },
                { tag: "disabled radiant face stays grey", props: { radiant: true, enabled: false }, x: 4, y: 26, blue: false },
                { tag: "toggled icon is tinted blue", props: { toggled: true, colorToggledOn: true }, x: 26, y: 26, blue: true },
                { tag: "toggled icon without tint stays white", props: { toggled: true }, x: 26, y: 26, blue: false },
            ]
        }
        function test_tints_by_state(data) {
            var button = createTemporaryObject(bubbleButton, root, data.props)
            var colour = colourAt(button, data.x, data.y)
            var tinted = colour.b > colour.r + 0.1
            compare(tinted, data.blue, "colour " + colour)
        }

        // Counts the frames the window draws in 2 s while the button glows, and the hues it shows.
        function watchGlow(button) {
            var glow = findChild(button, "radiantGlow")
            verify(glow !== null)
            waitForRendering(button)
            var frames = 0
            var countFrame = function() { frames += 1 }
            var window = root.Window.window
            window.frameSwapped.connect(countFrame)
            var hues = {}
            for (var i = 0; i < 20; ++i) {
                wait(100)
                hues[glow.hue.toFixed(4)] = true
            }
            window.frameSwapped.disconnect(countFrame)
            return { frames: frames, hues: Object.keys(hues) }
        }

        // The radiant glow keeps cycling its hue, but draws only a few frames a second: each frame
        // redraws the whole window, which costs much in software.
        function test_radiant_glow_cycles_at_a_few_frames_a_second() {
            var seen = watchGlow(createTemporaryObject(bubbleButton, root, { radiant: true }))
            verify(seen.hues.length >= 3, "hues seen in 2 s: " + seen.hues)
            verify(seen.frames <= 20, seen.frames + " frames in 2 s")
        }

        // In a button bar, whose shadow is an effect of its own, a glow step still costs one frame: the
        // shadow does not draw itself again in a second frame after each step (10 steps in 2 s).
        function test_radiant_glow_in_a_bar_draws_one_frame_a_step() {
            var bar = createTemporaryObject(buttonBar, root)
            var seen = watchGlow(findChild(bar, "glowing"))
            verify(seen.hues.length >= 3, "hues seen in 2 s: " + seen.hues)
            verify(seen.frames <= 14, seen.frames + " frames in 2 s")
        }

        function test_graphic_button_casts_a_shadow_down_and_right() {
            var button = createTemporaryObject(graphicButton, root)
            var below = colourAt(button, button.width / 2, button.height + 1)
            var above = colourAt(button, button.width / 2, -2)
            verify(below.r < above.r - 0.05, "shadow " + below + " against " + above)
        }
    }
}
