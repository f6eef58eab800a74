#include "notice_windows.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QUrl>

namespace brix::qt {

namespace {

const char* const kMessageBoxUrl = "qrc:/qt/qml/com/fernwhistlestudios/brix_ui/qml/MessageBox.qml";

}  // namespace

NoticeWindows::NoticeWindows(QQmlEngine* engine) : engine_(engine) {}

NoticeWindows::~NoticeWindows() = default;

void NoticeWindows::Show(const QString& title, const QString& text, QWindow* above)
{
    notices_.remove_if([](const Notice& notice) { return notice.closed; });
    Notice& notice = notices_.emplace_back();
    notice.window = std::make_unique<QQuickView>(engine_, nullptr);
    QQuickView* window = notice.window.get();
    window->setResizeMode(QQuickView::SizeRootObjectToView);
    window->setTitle(title);
    window->setSource(QUrl(QString::fromLatin1(kMessageBoxUrl)));
    if (QQuickItem* root = window->rootObject()) {
        root->setProperty("title", title);
        root->setProperty("text", text);
        QObject::connect(root, SIGNAL(close()), window, SLOT(close()));
    }
    window->setModality(Qt::ApplicationModal);
    window->setTransientParent(above);
    // Only closing hides a notice (OK, Escape, or the window manager's close button).
    QObject::connect(window, &QWindow::visibleChanged, window, [&notice](bool visible) {
        if (!visible)
            notice.closed = true;
    });
    // Shown after what the event loop is doing now, so a dialog opened meanwhile does not cover it.
    QTimer::singleShot(0, window, [window] {
        window->show();
        window->requestActivate();
    });
}

std::vector<QQuickView*> NoticeWindows::GetOpen() const
{
    std::vector<QQuickView*> open;
    for (const Notice& notice : notices_)
        if (!notice.closed)
            open.push_back(notice.window.get());
    return open;
}

}  // namespace brix::qt
