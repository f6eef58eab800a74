#include "QmlTest.h"

#include "HeldKeyFilter.h"
#include "QmlModules.h"
#include "qml_controller.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <utility>

namespace musical_test {

namespace {

QMutex warningsMutex;
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

// Notices the test platform prints of its own, whichever test is running: Qt's animation timer when its
// queued stop reaches an animation driver that has already stopped, and the offscreen platform when a
// dialog's window gets size limits (whether either comes depends on how loaded the machine is).
// Nothing of the program's is wrong; every other warning still fails the test.
bool IsPlatformNotice(const QString& message)
{
    return message == QLatin1String("QUnifiedTimer::stopAnimationDriver: driver is not running") ||
           message == QLatin1String("This plugin does not support propagateSizeHints()");
}

// Records warnings and errors of Qt and the QML engine, from any thread, and lets them print as usual.
void RecordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) && !IsPlatformNotice(message)) {
        QMutexLocker lock(&warningsMutex);
        warnings.append(message);
    }
    if (previousHandler != nullptr)
        previousHandler(type, context, message);
}

// The first object of that name met in a walk from `object` through the object tree and the item
// tree, each object visited once (the main window holds thousands: a lookup is linear in them).
QObject* FindFirst(QObject* object, const QString& name, QSet<QObject*>& seen)
{
    if (object == nullptr || seen.contains(object))
        return nullptr;
    seen.insert(object);
    if (object->objectName() == name)
        return object;
    for (QObject* child : object->children()) {
        if (QObject* found = FindFirst(child, name, seen))
            return found;
    }
    if (auto* window = qobject_cast<QQuickWindow*>(object)) {
        if (QObject* found = FindFirst(window->contentItem(), name, seen))
            return found;
    }
    if (auto* item = qobject_cast<QQuickItem*>(object)) {
        for (QQuickItem* child : item->childItems()) {
            if (QObject* found = FindFirst(child, name, seen))
                return found;
        }
    }
    return nullptr;
}

}  // namespace

QStringList TakeQtWarnings()
{
    QMutexLocker lock(&warningsMutex);
    QStringList taken;
    taken.swap(warnings);
    return taken;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.hasExpired(timeout.count()))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::yieldCurrentThread();
    }
    return true;
}

bool WaitForExposed(QObject* object, std::chrono::milliseconds timeout)
{
    const QPointer<QWindow> window = brix::qt::WindowOf(object);
    // A window deleted meanwhile (or none at all) ends the wait unexposed.
    return WaitFor([&window] { return window == nullptr || window->isExposed(); }, timeout) && window != nullptr;
}

bool TabTo(QQuickWindow* window, QQuickItem* item)
{
    if (window == nullptr || item == nullptr)
        return false;
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    for (int tabs = 0; tabs < 20 && !item->hasActiveFocus(); ++tabs)
        QTest::keyClick(window, Qt::Key_Tab);
    return item->hasActiveFocus();
}

void RunDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

bool QuietRenderThread(QQuickWindow* window, std::chrono::milliseconds timeout)
{
    if (window == nullptr || qgetenv("QSG_RENDER_LOOP") != "threaded" ||
        window->rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
        return true;
    // Shared with the render thread, whose call may come after a time-out.
    struct Rest {
        std::mutex mutex;
        std::condition_variable passed;
        bool synchronised = false;
        bool quiet = false;
    };
    const auto rest = std::make_shared<Rest>();
    // At the frame's synchronisation, on the render thread while this thread is blocked: a call to the
    // render thread itself, which takes it once the frame is drawn, as the last step before its wait.
    const QMetaObject::Connection synchronising = QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [rest] {
            {
                const std::lock_guard lock(rest->mutex);
                if (std::exchange(rest->synchronised, true))
                    return;
            }
            QMetaObject::invokeMethod(
                QThread::currentThread(),
                [rest] {
                    const std::lock_guard lock(rest->mutex);
                    rest->quiet = true;
                    rest->passed.notify_all();
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    // The frame, synchronised before this returns; sent rather than posted, so that no other frame starts.
    QEvent frame(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window, &frame);
    QObject::disconnect(synchronising);
    std::unique_lock lock(rest->mutex);
    return rest->synchronised && rest->passed.wait_for(lock, timeout, [&rest] { return rest->quiet; });
}

std::vector<QVariant> ModelColumn(QObject* model, const QByteArray& role)
{
    std::vector<QVariant> values;
    auto* rows = qobject_cast<QAbstractItemModel*>(model);
    if (rows == nullptr)
        return values;
    const int roleId = rows->roleNames().key(role, -1);
    for (int row = 0; row < rows->rowCount(); ++row)
        values.push_back(rows->data(rows->index(row, 0), roleId));
    return values;
}

int RunQtTests(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND") && qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QUICK_BACKEND", "software");
    ::testing::InitGoogleTest(&argc, argv);
    previousHandler = qInstallMessageHandler(RecordMessage);
    brix::qt::RegisterQmlModules();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(argc, argv);
    brix_ui::HeldKeyFilter::InstallOn(app);  // as the program does
    TakeQtWarnings();  // what the platform says while starting is not the tests' concern
    const int result = RUN_ALL_TESTS();
    const QStringList stray = TakeQtWarnings();
    for (const QString& warning : stray)
        std::fprintf(stderr, "FAIL: Qt warning outside a test: %s\n", qPrintable(warning));
    return (result != 0 || !stray.isEmpty()) ? 1 : 0;
}

void QmlTest::SetUp()
{
    TakeQtWarnings();
    engine_ = std::make_unique<QQmlEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
}

void QmlTest::TearDown()
{
    RunDeferredDeletes();
    engine_.reset();
    RunDeferredDeletes();
    for (const QString& warning : TakeQtWarnings())
        ADD_FAILURE() << "Qt warning: " << warning.toStdString();
}

std::unique_ptr<QObject> QmlTest::CreateFromQml(const QByteArray& source)
{
    QQmlComponent component(engine_.get());
    component.setData(source, QUrl(QStringLiteral("qrc:/musical_ui_tests/Host.qml")));
    std::unique_ptr<QObject> object(component.create());
    EXPECT_NE(object, nullptr) << component.errorString().toStdString();
    return object;
}

QObject* QmlTest::FindByName(QObject* root, const QString& name)
{
    QSet<QObject*> seen;
    return FindFirst(root, name, seen);
}

}  // namespace musical_test
