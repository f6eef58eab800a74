/*
 * Tests how the Qt Quick renderer is picked. ChooseQuickRenderer takes the GL_RENDERER string of a
 * probe context, or its absence, plus QT_QUICK_BACKEND and QSG_RHI_BACKEND, and maps them to
 * Software, OpenGL or AsSet with a reason. SoftwareLoopMustBeBasic says when the render loop has
 * to be forced to basic. PickQuickRenderer is run against the real process environment, which the
 * last test saves and puts back.
 */
#include <QuickRenderer.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <string>

namespace {

using Renderer = brix::qt::QuickRendererChoice::Renderer;

// Known software rasterisers, and no context at all, give Software; any other renderer string,
// even virgl or an empty one, gives OpenGL. A non-empty QT_QUICK_BACKEND or QSG_RHI_BACKEND gives
// AsSet whatever the context reported.
TEST(QuickRenderer, SoftwareSceneGraphWithoutAHardwareOpenGlUnlessTheUserChose) {
    const struct {
        std::optional<std::string> openGl;  // GL_RENDERER; empty: no context
        std::string quickBackend;           // QT_QUICK_BACKEND
        std::string rhiBackend;             // QSG_RHI_BACKEND
        Renderer renderer;
    } table[] = {
        {std::nullopt, "", "", Renderer::Software},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "", "", Renderer::Software},
        {"softpipe", "", "", Renderer::Software},
        {"Software Rasterizer", "", "", Renderer::Software},
        {"Mesa X11 swrast", "", "", Renderer::Software},
        {"Google SwiftShader", "", "", Renderer::Software},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", "", "",
         Renderer::Software},
        {"GDI Generic", "", "", Renderer::Software},
        {"Microsoft Basic Render Driver", "", "", Renderer::Software},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "", "", Renderer::OpenGL},
        {"AMD Radeon RX 6600 (radeonsi, navy_flounder, LLVM 15.0.6, DRM 3.49)", "", "", Renderer::OpenGL},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", "", "", Renderer::OpenGL},
        {"virgl", "", "", Renderer::OpenGL},
        {"", "", "", Renderer::OpenGL},
        // The user's own setting is kept, whatever the machine has.
        {std::nullopt, "rhi", "", Renderer::AsSet},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "rhi", "", Renderer::AsSet},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "software", "", Renderer::AsSet},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "", "opengl", Renderer::AsSet},
        {std::nullopt, "", "vulkan", Renderer::AsSet},
    };
    for (const auto& row : table) {
        const auto choice = brix::qt::ChooseQuickRenderer(row.openGl, row.quickBackend, row.rhiBackend);
        EXPECT_EQ(choice.renderer, row.renderer)
            << (row.openGl ? *row.openGl : "(no context)") << " / QT_QUICK_BACKEND=" << row.quickBackend
            << " / QSG_RHI_BACKEND=" << row.rhiBackend << ": " << choice.reason;
        // Every outcome, AsSet included, must explain itself, since the reason is printed with a
        // failing row.
        EXPECT_FALSE(choice.reason.empty());
    }
}

TEST(QuickRenderer, TheSoftwareSceneGraphRunsOnTheBasicLoopWhateverTheUserNamed) {
    const struct {
        bool software;
        std::string renderLoop;  // QSG_RENDER_LOOP
        bool basic;
    } table[] = {
        {true, "threaded", true},  {true, "basic", false},   {true, "windows", false},
        {true, "", false},         {false, "threaded", false}, {false, "basic", false},
    };
    // Basic is forced only for the software scene graph when a loop other than basic is named; an
    // empty QSG_RENDER_LOOP needs no change, and OpenGL never forces it.
    for (const auto& row : table)
        EXPECT_EQ(brix::qt::SoftwareLoopMustBeBasic(row.software, row.renderLoop), row.basic)
            << (row.software ? "software" : "OpenGL") << " / QSG_RENDER_LOOP=" << row.renderLoop;
}

// What the program's start-up leaves for Qt Quick to read when it makes the first window.
TEST(QuickRenderer, AStartUpOnTheSoftwareSceneGraphLeavesTheBasicLoopForItsWindows) {
    const struct {
        const char* quickBackend;
        const char* renderLoop;
        const char* loopLeft;
    } table[] = {
        {"software", "threaded", "basic"},
        {"softwarecontext", "threaded", "basic"},
        {"software", "basic", "basic"},
        {"rhi", "threaded", "threaded"},
    };
    // PickQuickRenderer writes the real environment, so both variables are saved first; isNull
    // tells an unset variable from one set to an empty value, so the restore below can unset it
    // rather than leave an empty setting behind.
    const QByteArray backendBefore = qgetenv("QT_QUICK_BACKEND");
    const QByteArray loopBefore = qgetenv("QSG_RENDER_LOOP");
    for (const auto& row : table) {
        qputenv("QT_QUICK_BACKEND", row.quickBackend);
        qputenv("QSG_RENDER_LOOP", row.renderLoop);
        // Reads the two variables set just above and leaves its result in QSG_RENDER_LOOP: both
        // "software" and "softwarecontext" turn "threaded" into "basic", while "rhi" leaves
        // "threaded" alone.
        brix::qt::PickQuickRenderer();
        EXPECT_EQ(qgetenv("QSG_RENDER_LOOP"), row.loopLeft) << "QT_QUICK_BACKEND=" << row.quickBackend;
    }
    for (const auto& [name, before] : {std::pair{"QT_QUICK_BACKEND", backendBefore}, {"QSG_RENDER_LOOP", loopBefore}}) {
        if (before.isNull())
            qunsetenv(name);
        else
            qputenv(name, before);
    }
}

}  // namespace
