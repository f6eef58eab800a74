#pragma once

#include <optional>
#include <string>

namespace brix::qt {

// How Qt Quick draws the program's windows. The OpenGL scene graph redraws a whole window for every
// frame; on a software rasterizer that costs a large part of a core while a song plays, where Qt
// Quick's software scene graph repaints only what changed.
struct QuickRendererChoice {
    enum class Renderer { Software, OpenGL, AsSet };  // AsSet: what the user's environment asks for
    Renderer renderer = Renderer::OpenGL;
    std::string reason;  // for the console: what the choice rests on
};

// The choice, from what the user's environment asks for and what OpenGL the machine has:
// - a Qt Quick backend or graphics API that the user set (QT_QUICK_BACKEND, QSG_RHI_BACKEND; empty
//   counts as unset) is kept as it is;
// - no OpenGL (`openGlRenderer` empty: no context could be made current), or a software rasterizer
//   (llvmpipe, softpipe, swrast, SwiftShader, ...): the software scene graph;
// - otherwise OpenGL is kept.
QuickRendererChoice ChooseQuickRenderer(const std::optional<std::string>& openGlRenderer,
                                        const std::string& quickBackend, const std::string& rhiBackend);

// Whether the render loop the user named (QSG_RENDER_LOOP) must give way to the basic loop: Qt Quick's
// software scene graph runs a threaded loop of its own only when the variable says "threaded", and in
// that loop a window destroyed while its render thread takes its last release event leaves the thread
// asleep for ever, and the window's destructor waiting for it. OpenGL's loops are kept as named.
bool SoftwareLoopMustBeBasic(bool softwareSceneGraph, const std::string& renderLoop);

// Picks the renderer for this process from its environment and the machine's OpenGL (a context made
// current on an offscreen surface, asked for its renderer string; only when the user set neither
// variable), sets it, runs the software scene graph on the basic render loop (above), and writes the
// choice as a diagnostic line. Call after the QGuiApplication
// exists and before the first Qt Quick window is created. GUI thread.
void PickQuickRenderer();

}  // namespace brix::qt
