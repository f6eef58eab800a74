// The show's notices on a real display (Xvfb in ctest): a notice the engine gives while the main window
// starts opens above the main window and the welcome dialog, takes the keyboard, reads clearly, wraps
// and scrolls a long text, and closes with Escape. Its picture is saved in the build folder.

#include "MainWindowFixture.h"
#include "ShowManager.h"
#include "WindowPicture.h"

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using musical_test::FakeEngineFactory;
using musical_test::WaitFor;

// The top-level windows of the X server, bottom first (the server's stacking order).
std::vector<xcb_window_t> StackingOrder()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    std::vector<xcb_window_t> order;
    if (xcb_connection_has_error(c) == 0) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            order.assign(children, children + xcb_query_tree_children_length(tree.get()));
        }
    }
    xcb_disconnect(c);
    return order;
}

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
double Luminance(QRgb colour)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) + 0.0722 * channel(qBlue(colour));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The visible notice window that shows `text`, or null.
QQuickView* NoticeShowing(const QString& text)
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* view = qobject_cast<QQuickView*>(window);
        if (view != nullptr && view->isVisible() && view->rootObject() != nullptr &&
            view->rootObject()->property("text").toString() == text)
            return view;
    }
    return nullptr;
}

// The visible window whose "title" property begins with `start`, or null.
QWindow* WindowTitled(const QString& start)
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->property("title").toString().startsWith(start))
            return window;
    }
    return nullptr;
}

class NoticePictures : public musical_test::MainWindowTest {};

TEST_F(NoticePictures, ANoticeOfTheStartOpensOnTopReadsClearlyScrollsAndClosesWithEscape)
{
    // An unreadable change log, named by a long path without spaces, and a long list of what was kept.
    QString text = QStringLiteral(
        "The newest change log \"lanterns-1.2.logdata\" could not be read: "
        "/home/operator/.local/share/tarnwick/shows/lanterns_on_the_quay_touring_version/"
        "lanterns-1.2.logdata: damaged change-log file: magic word at byte 8: this is no change-log file\n"
        "The show opened on version 1.1 (\"lanterns-1.1.logdata\"). The unreadable file was left in the "
        "show folder.\n");
    for (int song = 1; song <= 30; ++song)
        text += QStringLiteral("Song %1: its cuts, vamps and markers come from version 1.1.\n").arg(song);
    text.chop(1);

    ExpectSlotFailures(brix::ShowManager::kUnreadChangeLogTitle);
    auto product = FakeEngineFactory::DefaultProduct();
    product.showRehearsalNotice = true;
    Create(product, [text](testing::NiceMock<musical_test::FakeInterface>& engine) {
        ON_CALL(engine, GetUnreadChangeLogNotice()).WillByDefault(testing::Return(text.toStdString()));
    });
    auto* main = qobject_cast<QQuickWindow*>(Window());
    ASSERT_NE(main, nullptr);
    QWindow* welcome = nullptr;
    QQuickView* notice = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        welcome = WindowTitled(QStringLiteral("Welcome to "));
        notice = NoticeShowing(text);
        return welcome != nullptr && notice != nullptr && QTest::qWaitForWindowExposed(notice, 0) &&
               QTest::qWaitForWindowExposed(welcome, 0) && QTest::qWaitForWindowExposed(main, 0);
    })) << "welcome dialog " << (welcome != nullptr) << ", notice " << (notice != nullptr);

    // On top of the main window and of the welcome dialog, as the X server stacks them.
    const std::vector<xcb_window_t> order = StackingOrder();
    const auto place = [&order](QWindow* window) {
        return std::find(order.begin(), order.end(), static_cast<xcb_window_t>(window->winId())) - order.begin();
    };
    ASSERT_LT(place(notice), static_cast<long>(order.size()));
    EXPECT_GT(place(notice), place(welcome)) << "the notice opened beneath the welcome dialog";
    EXPECT_GT(place(notice), place(main)) << "the notice opened beneath the main window";
    // The keyboard goes to it.
    EXPECT_TRUE(WaitFor([notice] { return QGuiApplication::focusWindow() == notice; }))
        << "the keyboard is with " << (QGuiApplication::focusWindow() == welcome ? "the welcome dialog" : "another window");

    // Titled, in its title bar and over its text, with a visible OK under the text.
    EXPECT_EQ(notice->title(), brix::ShowManager::kUnreadChangeLogTitle);
    auto* heading = qobject_cast<QQuickItem*>(FindByName(notice->rootObject(), QStringLiteral("heading")));
    auto* ok = qobject_cast<QQuickItem*>(FindByName(notice->rootObject(), QStringLiteral("okButton")));
    ASSERT_NE(heading, nullptr);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(heading->isVisible());
    EXPECT_EQ(heading->property("text").toString(), brix::ShowManager::kUnreadChangeLogTitle);
    EXPECT_TRUE(ok->isVisible());
    EXPECT_TRUE(QRectF(0, 0, notice->width(), notice->height())
                    .contains(ok->mapRectToScene(ok->boundingRect())))
        << "the OK button lies outside the window";

    musical_test::SaveWindowPicture(notice, QString::fromUtf8(PICTURES_DIR), QStringLiteral("notice_unread_change_log"));
    const QImage picture = notice->grabWindow().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());

    // Reads clearly: within the message's area, the text's pixels against the panel's. The panel's
    // colour is the one most pixels there have; the text's pixels are those that differ from it more
    // than the panel's own shading does. The glyphs' cores (the tenth of the text's pixels that stand
    // out most; the rest are their smoothed edges) reach 4.5:1 against the panel, and a third of the
    // text's pixels stand out at least 3:1: a text only a few pixels of which stand out fails.
    auto* message = qobject_cast<QQuickItem*>(FindByName(notice->rootObject(), QStringLiteral("message")));
    auto* scrollArea = qobject_cast<QQuickItem*>(FindByName(notice->rootObject(), QStringLiteral("scrollArea")));
    ASSERT_NE(message, nullptr);
    ASSERT_NE(scrollArea, nullptr) << "the notice does not scroll";
    const qreal ratio = picture.devicePixelRatio();
    const QRect shown = message->mapRectToScene(message->boundingRect())
                            .intersected(scrollArea->mapRectToScene(scrollArea->boundingRect()))
                            .toAlignedRect();
    const QRect area(QPoint(qRound(shown.left() * ratio), qRound(shown.top() * ratio)),
                     QPoint(qRound(shown.right() * ratio), qRound(shown.bottom() * ratio)));
    ASSERT_TRUE(picture.rect().contains(area)) << "the message lies outside the window";
    QHash<QRgb, int> underText;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++underText[picture.pixel(x, y)];
    const auto mostCommon = [](const QHash<QRgb, int>& counts) {
        QRgb found = 0;
        int most = -1;
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it.value() > most) {
                found = it.key();
                most = it.value();
            }
        return found;
    };
    const QRgb panel = mostCommon(underText);
    std::vector<double> glyphs;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (const double contrast = Contrast(picture.pixel(x, y), panel); contrast >= 1.2)
                glyphs.push_back(contrast);
        }
    }
    ASSERT_GT(glyphs.size(), static_cast<std::size_t>(area.width())) << "no text was drawn";
    std::sort(glyphs.begin(), glyphs.end());
    const double cores = glyphs[glyphs.size() * 9 / 10];
    const double third = glyphs[glyphs.size() * 2 / 3];
    EXPECT_GE(cores, 4.5) << "the glyphs' cores against the panel " << QColor(panel).name().toStdString();
    EXPECT_GE(third, 3.0) << "a third of the text's pixels against the panel " << QColor(panel).name().toStdString();

    // It keeps a margin from the window's edges.
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y)];
    const QRgb background = mostCommon(counts);
    const int margin = 12;
    int inkInMargin = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (Contrast(picture.pixel(x, y), background) > 2 &&
                (x < margin || y < margin || x >= picture.width() - margin || y >= picture.height() - margin))
                ++inkInMargin;
        }
    }
    EXPECT_EQ(inkInMargin, 0) << "pixels of text within " << margin << " pixels of the window's edge";

    // Wraps to the window's width and scrolls what does not fit.
    EXPECT_GT(message->property("lineCount").toInt(), text.count('\n') + 1) << "no line was wrapped";
    EXPECT_LE(message->x() + message->width(), scrollArea->width());
    ASSERT_GT(scrollArea->property("contentHeight").toReal(), scrollArea->height());
    const QPointF middle(notice->width() / 2.0, notice->height() / 2.0);
    QWheelEvent wheel(middle, notice->mapToGlobal(middle), QPoint(), QPoint(0, -120 * 5), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(notice, &wheel);
    EXPECT_TRUE(WaitFor([scrollArea] { return scrollArea->property("contentY").toReal() > 0; }))
        << "the wheel did not scroll the text";
    musical_test::SaveWindowPicture(notice, QString::fromUtf8(PICTURES_DIR),
                                    QStringLiteral("notice_unread_change_log_scrolled"));

    // Escape, pressed where the keyboard is, closes it; the welcome dialog then has the keyboard.
    QWindow* keyboard = QGuiApplication::focusWindow();
    ASSERT_NE(keyboard, nullptr);
    QTest::keyClick(keyboard, Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([notice] { return !notice->isVisible(); })) << "Escape did not close the notice";
    EXPECT_TRUE(welcome->isVisible());
}

}  // namespace
