/*
 * Saves a shown Qt Quick window's picture once a new frame of it has been swapped, in one folder
 * per scene graph so software and OpenGL pictures are kept apart.
 */
#include "WindowPicture.h"

#include "QmlTest.h"

#include <QDir>
#include <QImage>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

namespace musical_test {

void SaveWindowPicture(QObject* object, const QString& folder, const QString& name)
{
    auto* window = qobject_cast<QQuickWindow*>(object);
    ASSERT_NE(window, nullptr) << name.toStdString();
    ASSERT_TRUE(window->isVisible()) << name.toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 20000)) << name.toStdString();
    bool swapped = false;
    // The connection is made before update() asks for a frame, so a swap that follows at once is
    // not missed; it is cut before `swapped`, which the lambda captures, goes out of scope.
    auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&swapped] { swapped = true; });
    window->update();
    EXPECT_TRUE(WaitFor([&swapped] { return swapped; }, std::chrono::seconds(20))) << name.toStdString();
    QObject::disconnect(connection);
    const QImage picture = window->grabWindow();
    ASSERT_FALSE(picture.isNull()) << name.toStdString();
    // The software scene graph draws the effects in other ways: its pictures go apart.
    const bool software = window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    const QDir pictures(QDir(folder).filePath(software ? QStringLiteral("software") : QStringLiteral("opengl")));
    QDir().mkpath(pictures.path());
    EXPECT_TRUE(picture.save(pictures.filePath(name + QStringLiteral(".png"))));
}

}  // namespace musical_test
