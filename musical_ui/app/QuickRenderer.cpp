#include "QuickRenderer.h"

#include "ErrorLogWriter.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string_view>

namespace brix::qt {

namespace {

// Parts of the renderer strings of OpenGL drivers that draw on the CPU (lower case).
constexpr std::array<std::string_view, 7> kSoftwareRasterizers{
    "llvmpipe", "softpipe", "swrast", "swiftshader", "software rasterizer", "gdi generic",
    "microsoft basic render driver"};

bool IsSoftwareRasterizer(std::string renderer) {
    std::transform(renderer.begin(), renderer.end(), renderer.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(kSoftwareRasterizers.begin(), kSoftwareRasterizers.end(),
                       [&renderer](std::string_view name) { return renderer.find(name) != std::string::npos; });
}

// The GL_RENDERER string of an OpenGL context made current on an offscreen surface; empty when the
// platform has no OpenGL or no context can be made current.
std::optional<std::string> OpenGlRenderer() {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    std::optional<std::string> renderer;
    if (text != nullptr)
        renderer = text;
    context.doneCurrent();
    return renderer;
}

std::string EnvironmentText(const char* name) {
    return qEnvironmentVariable(name).toStdString();
}

}  // namespace

QuickRendererChoice ChooseQuickRenderer(const std::optional<std::string>& openGlRenderer,
                                        const std::string& quickBackend, const std::string& rhiBackend) {
    using Renderer = QuickRendererChoice::Renderer;
    if (!quickBackend.empty())
        return {Renderer::AsSet, "QT_QUICK_BACKEND=" + quickBackend};
    if (!rhiBackend.empty())
        return {Renderer::AsSet, "QSG_RHI_BACKEND=" + rhiBackend};
    if (!openGlRenderer)
        return {Renderer::Software, "no OpenGL context"};
    if (IsSoftwareRasterizer(*openGlRenderer))
        return {Renderer::Software, "OpenGL is the software rasterizer \"" + *openGlRenderer + "\""};
    return {Renderer::OpenGL, "OpenGL on \"" + *openGlRenderer + "\""};
}

bool SoftwareLoopMustBeBasic(bool softwareSceneGraph, const std::string& renderLoop) {
    return softwareSceneGraph && renderLoop == "threaded";
}

void PickQuickRenderer() {
    const std::string quickBackend = EnvironmentText("QT_QUICK_BACKEND");
    const std::string rhiBackend = EnvironmentText("QSG_RHI_BACKEND");
    const bool asSet = !quickBackend.empty() || !rhiBackend.empty();
    // The probe costs a context; the user's own setting needs none.
    const QuickRendererChoice choice =
        ChooseQuickRenderer(asSet ? std::nullopt : OpenGlRenderer(), quickBackend, rhiBackend);
    using Renderer = QuickRendererChoice::Renderer;
    if (choice.renderer == Renderer::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const char* name = choice.renderer == Renderer::Software ? "the software scene graph"
                       : choice.renderer == Renderer::OpenGL ? "OpenGL"
                                                             : "as set";
    std::string line = std::string("Qt Quick renderer: ") + name + " (" + choice.reason + ")";
    // Qt reads the loop's name when it makes the first window; the software scene graph is what was
    // chosen here, or a backend the user set by one of its two names.
    const bool software =
        choice.renderer == Renderer::Software || quickBackend == "software" || quickBackend == "softwarecontext";
    if (SoftwareLoopMustBeBasic(software, EnvironmentText("QSG_RENDER_LOOP"))) {
        qputenv("QSG_RENDER_LOOP", "basic");
        line += "; the basic render loop instead of QSG_RENDER_LOOP=threaded";
    }
    line = StampedLine(line);
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace brix::qt
