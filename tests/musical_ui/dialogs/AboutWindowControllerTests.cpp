/*
 * Tests the controller that fills in the About panel and opens its acknowledgements window. The
 * fixture builds a QML Window holding an AboutWindow, finds it by objectName and gives that object
 * to each controller, so the controller works on a panel it does not own. The constructor takes
 * the panel, the engine, then the version, the logo source, the acknowledgements file path and the
 * version identifier. The acknowledgements window can be opened through the panel's
 * acknowledgementsClicked or AcknowledgementsClicked; the tests follow its QML object through
 * QPointer and RunDeferredDeletes.
 */
#include "QmlTest.h"
#include "about_window_controller.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QWindow>

namespace {

using brix::qt::AboutWindowController;
using musical_test::QmlTest;

class AboutWindowControllerTest : public QmlTest {
protected:
    // The host window is rebuilt for every test; if the AboutWindow is not found, the ASSERT stops
    // the test before any controller is made.
    void SetUp() override
    {
        QmlTest::SetUp();
        host_ = CreateFromQml("import QtQuick\nimport com.fernwhistlestudios.brix_ui\n"
                              "Window { width: 800; height: 600; visible: true; AboutWindow { objectName: \"about\" } }\n");
        about_ = FindByName(host_.get(), QStringLiteral("about"));
        ASSERT_NE(about_, nullptr);
    }
    void TearDown() override
    {
        // The host, and with it the AboutWindow child, is deleted before QmlTest::TearDown runs,
        // while the engine that created them is still there.
        host_.reset();
        QmlTest::TearDown();
    }

    // Every call writes to the same acknowledgements.txt in the temporary folder, replacing any
    // earlier text; the QFile closes when it goes out of scope, before the caller uses the path.
    QString WriteText(const QByteArray& text)
    {
        const QString path = QDir(folder_.path()).filePath(QStringLiteral("acknowledgements.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    std::unique_ptr<QObject> host_;
    // Not owned here: it is a child of host_ and goes when host_ is reset.
    QObject* about_ = nullptr;
    QTemporaryDir folder_;
};

TEST_F(AboutWindowControllerTest, FillsInTheVersionLogoAndArchitecture)
{
    AboutWindowController controller(about_, Engine(), QStringLiteral("2.7.0"),
                                     QStringLiteral("qrc:/images/test_icon.svg"), QString(),
                                     QStringLiteral("Rehearsal Edition"));
    EXPECT_EQ(controller.GetQmlObject(), about_);
    EXPECT_EQ(about_->property("version").toString(), "2.7.0");
    EXPECT_EQ(about_->property("versionIdentifier").toString(), "Rehearsal Edition");
    EXPECT_EQ(about_->property("logoSource").toString(), "qrc:/images/test_icon.svg");
    // Compared with ArchitectureText of the running CPU rather than a fixed string, so the test
    // passes on any machine.
    EXPECT_EQ(about_->property("architecture").toString(),
              brix::qt::ArchitectureText(QSysInfo::currentCpuArchitecture()));
}

TEST_F(AboutWindowControllerTest, TheArchitectureIsArmOnlyForArm64)
{
    EXPECT_EQ(brix::qt::ArchitectureText(QStringLiteral("arm64")), "ARM 64-bit");
    EXPECT_EQ(brix::qt::ArchitectureText(QStringLiteral("x86_64")), "Intel/AMD 64-bit");
    // Only the exact name "arm64" gives the ARM text; "arm" falls through to the Intel/AMD text
    // like any other name.
    EXPECT_EQ(brix::qt::ArchitectureText(QStringLiteral("arm")), "Intel/AMD 64-bit");
}

TEST_F(AboutWindowControllerTest, TheAcknowledgmentsButtonOpensTheTextAndAnotherClickReplacesTheWindow)
{
    AboutWindowController controller(about_, Engine(), QStringLiteral("2.7.0"), QString(),
                                     WriteText("RapidJSON: MIT License\nlibarchive: BSD License\n"),
                                     QString());
    EXPECT_EQ(controller.GetAcknowledgementsWindow(), nullptr);
    // The same call the panel's button makes, so the controller is reached through QML rather than
    // directly.
    QMetaObject::invokeMethod(about_, "acknowledgementsClicked");
    ASSERT_NE(controller.GetAcknowledgementsWindow(), nullptr);
    // QPointer turns null once the window is deleted, which the second click checks.
    QPointer<QObject> first = controller.GetAcknowledgementsWindow()->GetQmlObject();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->property("acknowledgementText").toString(), "RapidJSON: MIT License\nlibarchive: BSD License\n");
    EXPECT_TRUE(first->property("visible").toBool());
    EXPECT_EQ(qobject_cast<QWindow*>(first.data())->transientParent(), host_.get());

    // A second click replaces the first window; its deletion is deferred, so RunDeferredDeletes
    // must run before the check.
    QMetaObject::invokeMethod(about_, "acknowledgementsClicked");
    musical_test::RunDeferredDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(controller.GetAcknowledgementsWindow()->GetQmlObject(), nullptr);
}

TEST_F(AboutWindowControllerTest, AnUnreadableTextShowsTheErrorLine)
{
    AboutWindowController controller(about_, Engine(), QStringLiteral("2.7.0"), QString(),
                                     QDir(folder_.path()).filePath(QStringLiteral("missing.txt")), QString());
    controller.AcknowledgementsClicked();
    EXPECT_EQ(controller.GetAcknowledgementsWindow()->GetQmlObject()->property("acknowledgementText").toString(),
              "Error: Unable to Load Acknowledgements.");
}

TEST_F(AboutWindowControllerTest, ClosingTheAcknowledgementsWindowDeletesIt)
{
    AboutWindowController controller(about_, Engine(), QStringLiteral("2.7.0"), QString(), WriteText("Qt\n"),
                                     QString());
    controller.AcknowledgementsClicked();
    QPointer<QObject> window = controller.GetAcknowledgementsWindow()->GetQmlObject();
    // After closing, the controller still returns its acknowledgements object, but that object's
    // QML window is gone.
    qobject_cast<QWindow*>(window.data())->close();
    musical_test::RunDeferredDeletes();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(controller.GetAcknowledgementsWindow()->GetQmlObject(), nullptr);
}

TEST_F(AboutWindowControllerTest, TheAboutPanelIsNeverDeletedByItsController)
{
    QPointer<QObject> about = about_;
    {
        AboutWindowController controller(about_, Engine(), QStringLiteral("2.7.0"), QString(), QString(), QString());
        // Closing_ is called as the panel's close would call it, then the controller is destroyed
        // at the end of the block; the panel must still exist afterwards.
        controller.Closing_(nullptr);
    }
    musical_test::RunDeferredDeletes();
    EXPECT_FALSE(about.isNull());
}

}  // namespace
