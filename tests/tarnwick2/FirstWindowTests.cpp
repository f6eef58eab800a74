// The program tarnwick2 started for real under Xvfb on the demo show, as on its first start: its main
// window appears with the show and the welcome notice over it, a picture of the window is saved in the
// build folder, and the operator's way out ends the program with status 0: OK on the notice, then
// Ctrl+Q in the main window. Runs as an X client beside the program, on the same display, and sends the
// click and the keys as the X server would (there is no window manager to give the focus). Once with
// the renderer the program picks itself, once with OpenGL as a user can set it; in the
// AddressSanitizer build the program's own leak check at its end decides its status too.
#include "XKeyboard.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

struct Connection {
    explicit Connection() : c(xcb_connect(nullptr, nullptr)) {}
    ~Connection() { xcb_disconnect(c); }
    xcb_connection_t* c;
};

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::string WindowTitle(xcb_connection_t* c, xcb_window_t window) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, Atom(c, "_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr),
        &std::free);
    if (!reply) {
        return {};
    }
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// A mapped top-level window whose title begins with the text.
std::optional<xcb_window_t> FindWindow(xcb_connection_t* c, const std::string& titleStart) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree) {
        return std::nullopt;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr), &std::free);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
            WindowTitle(c, children[i]).rfind(titleStart, 0) == 0) {
            return children[i];
        }
    }
    return std::nullopt;
}

// Waits up to ten seconds for a window as FindWindow finds it, or for it to go (found: false).
std::optional<xcb_window_t> AwaitWindow(xcb_connection_t* c, QProcess& program, const std::string& titleStart,
                                        bool found = true) {
    std::optional<xcb_window_t> window;
    for (int attempt = 0; attempt < 100; ++attempt) {
        window = FindWindow(c, titleStart);
        if (window.has_value() == found) {
            break;
        }
        program.waitForFinished(100);
    }
    return window;
}

using Geometry = std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)>;

Geometry WindowGeometry(xcb_connection_t* c, xcb_window_t window) {
    return {xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free};
}

QImage Picture(QGuiApplication& application, const xcb_get_geometry_reply_t& geometry) {
    return application.primaryScreen()->grabWindow(0, geometry.x, geometry.y, geometry.width, geometry.height).toImage();
}

// A drawn window has its background, text and logo colours, not one flat colour.
qsizetype Colours(const QImage& picture) {
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 2) {
        for (int x = 0; x < picture.width(); x += 2) {
            colours.insert(picture.pixel(x, y));
        }
    }
    return colours.size();
}

// A left click at a point of the window, sent to it as the X server sends a real one.
void Click(xcb_connection_t* c, xcb_window_t window, const xcb_get_geometry_reply_t& geometry, std::int16_t x,
           std::int16_t y) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    for (const std::uint8_t type : {XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE}) {
        xcb_button_press_event_t event{};
        event.response_type = type;
        event.detail = 1;
        event.time = XCB_CURRENT_TIME;
        event.root = root;
        event.event = window;
        event.child = XCB_WINDOW_NONE;
        event.root_x = static_cast<std::int16_t>(geometry.x + x);
        event.root_y = static_cast<std::int16_t>(geometry.y + y);
        event.event_x = x;
        event.event_y = y;
        event.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
        event.same_screen = 1;
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    }
    xcb_flush(c);
}

// Gives the window the keyboard focus, as a window manager does when the operator picks the window,
// and sends it a key pressed and let go with Control held.
void ControlKey(xcb_connection_t* c, xcb_window_t window, xcb_keycode_t key) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    for (const std::uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = key;
        event.time = XCB_CURRENT_TIME;
        event.root = root;
        event.event = window;
        event.child = XCB_WINDOW_NONE;
        event.state = XCB_MOD_MASK_CONTROL;
        event.same_screen = 1;
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    }
    xcb_flush(c);
}

struct Renderer {
    const char* name;          // of the picture and the test
    const char* rhiBackend;    // QSG_RHI_BACKEND as the user sets it; empty: the program picks
    const char* consoleLine;   // the start of what the program says of its choice
};

class FirstWindow : public ::testing::TestWithParam<Renderer> {};

TEST_P(FirstWindow, ShowsTheDemoShowAndTheWelcomeAndQuitsWithStatusZero) {
    const Renderer& renderer = GetParam();
    int argc = 1;
    char name[] = "first_window_tests";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    QTemporaryDir userData;
    ASSERT_TRUE(userData.isValid());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", userData.path());
    environment.remove("TARNWICK2_SHOW_FOLDER");
    environment.insert("QT_FORCE_STDERR_LOGGING", "1");
    environment.remove("QT_QUICK_BACKEND");
    environment.remove("QSG_RHI_BACKEND");
    if (*renderer.rhiBackend != '\0') {
        environment.insert("QSG_RHI_BACKEND", renderer.rhiBackend);
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(TARNWICK2_EXECUTABLE, {"-c"});
    ASSERT_TRUE(program.waitForStarted(30000));

    // The program says when its first window has drawn its first frame.
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    while (!out.contains("First frame of the first window") && waited.elapsed() < 120000 &&
           program.state() == QProcess::Running) {
        program.waitForReadyRead(1000);
        out += program.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("First frame of the first window"))
        << out.toStdString() << program.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(renderer.consoleLine)) << out.toStdString();

    Connection x;
    ASSERT_EQ(xcb_connection_has_error(x.c), 0);
    const std::string title = "Tarn|Wick - Lanterns on the Quay - Brix Demo Company";
    const std::optional<xcb_window_t> window = AwaitWindow(x.c, program, title);
    ASSERT_TRUE(window.has_value()) << "no window titled " << title;
    // The welcome notice has no window title of its own: X shows the program's name.
    const std::optional<xcb_window_t> notice = AwaitWindow(x.c, program, "tarnwick2");
    ASSERT_TRUE(notice.has_value()) << "no welcome notice";

    // The screen as the first start shows it, once the notice has drawn itself: the main window with the
    // notice over it.
    const Geometry geometry = WindowGeometry(x.c, *window);
    const Geometry noticeGeometry = WindowGeometry(x.c, *notice);
    ASSERT_TRUE(geometry && noticeGeometry);
    for (int attempt = 0; attempt < 100 && Colours(Picture(application, *noticeGeometry)) <= 20; ++attempt) {
        program.waitForFinished(100);
    }
    EXPECT_GT(Colours(Picture(application, *noticeGeometry)), 20) << "the notice is not drawn";
    const QImage picture = Picture(application, *geometry);
    const QString png = QDir(BRIX_TEST_OUTPUT_DIR).filePath(QStringLiteral("first_window_%1.png").arg(renderer.name));
    ASSERT_TRUE(picture.save(png)) << png.toStdString();
    EXPECT_GT(Colours(picture), 20) << png.toStdString();

    // OK is the notice's last row, centred, 16 pixels above its lower edge and 25 high (the notice
    // takes its height from its text once drawn).
    const Geometry drawnNotice = WindowGeometry(x.c, *notice);
    ASSERT_TRUE(drawnNotice);
    Click(x.c, *notice, *drawnNotice, static_cast<std::int16_t>(drawnNotice->width / 2),
          static_cast<std::int16_t>(drawnNotice->height - 16 - 12));
    ASSERT_FALSE(AwaitWindow(x.c, program, "tarnwick2", false).has_value())
        << "OK left the notice open; the notice is " << drawnNotice->width << " x " << drawnNotice->height;
    EXPECT_EQ(program.state(), QProcess::Running);

    const std::optional<xcb_keycode_t> q = brix_test::KeyCode(x.c, 'q');
    ASSERT_TRUE(q.has_value());
    ControlKey(x.c, *window, *q);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    // No QML warning on the way, and nothing said of what is not wrong: the menus' shortcuts read as
    // written here, and the demo show has no server to check its files with.
    const QByteArray err = program.readAllStandardError();
    EXPECT_FALSE(err.contains("qrc:") || err.contains(".qml")) << err.toStdString();
    out += program.readAllStandardOutput();
    for (const char* noise : {"Shortcut Translation", "Getting file list failed"}) {
        EXPECT_FALSE(out.contains(noise) || err.contains(noise)) << noise << "\n" << out.toStdString() << err.toStdString();
    }
}

// Xvfb's OpenGL is Mesa's software rasterizer (or none at all): left to itself, the program draws with
// Qt Quick's software scene graph.
INSTANTIATE_TEST_SUITE_P(Renderers, FirstWindow,
                         ::testing::Values(Renderer{"picked", "", "Qt Quick renderer: the software scene graph ("},
                                           Renderer{"opengl", "opengl",
                                                    "Qt Quick renderer: as set (QSG_RHI_BACKEND=opengl)"}),
                         [](const ::testing::TestParamInfo<Renderer>& info) { return std::string(info.param.name); });

}  // namespace
