// Runs the Qt Quick tests of the widget module against its compiled form: the module's plugin is
// linked statically and its documents are found under the import path "qrc:/qt/qml" only.
//
// Binding errors and other QML warnings do not fail a Qt Quick test by themselves, so every warning of
// the QML engine that names the module is recorded, and the run fails when there was any.

#include "ActiveAudioTestModel.h"
#include "HeldKeyFilter.h"

#include <QtPlugin>
#include <QtCore/QCoreApplication>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQml/QQmlError>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQml/qqml.h>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <QtTest/qtestkeyboard.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(com_fernwhistlestudios_brix_uiPlugin)

namespace {

const QLatin1String kModulePath("com/fernwhistlestudios/brix_ui");

// Real files for the tests of the folder and file pickers, in a temporary folder removed at the end.
class TemporaryFiles : public QObject {
    Q_OBJECT

public:
    // Creates an empty file (and its folders) under the temporary folder; returns its file URL.
    Q_INVOKABLE QUrl createFile(const QString& relativePath)
    {
        const QString path = folder_.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        return QUrl::fromLocalFile(path);
    }

    // The local path of the temporary folder.
    Q_INVOKABLE QString path() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
};

// Keys that QtTest's keyPress and keyClick cannot send: a key held down, with its auto-repeats.
class Keyboard : public QObject {
    Q_OBJECT

public:
    // Holds `key` down in the window of `item`: the press, then `repeats` auto-repeated releases and
    // presses, as a key held down sends them on the platforms that repeat both (others repeat only
    // the press), then the release. The window's focus item gets them, through its shortcuts first.
    // Returns false, sending nothing, when the item is in no window.
    Q_INVOKABLE bool hold(QQuickItem* item, int key, int repeats)
    {
        QWindow* window = item != nullptr ? item->window() : nullptr;
        if (window == nullptr)
            return false;
        const char ascii = QTest::keyToAscii(static_cast<Qt::Key>(key));
        const QString text = ascii != 0 ? QString(QChar::fromLatin1(ascii)) : QString();
        QTest::simulateEvent(window, true, key, Qt::NoModifier, text, false);
        for (int repeat = 0; repeat < repeats; ++repeat) {
            QTest::simulateEvent(window, false, key, Qt::NoModifier, text, true);
            QTest::simulateEvent(window, true, key, Qt::NoModifier, text, true);
        }
        QTest::simulateEvent(window, false, key, Qt::NoModifier, text, false);
        return true;
    }
};

class Setup : public QObject {
    Q_OBJECT

public:
    const QStringList& ModuleWarnings() const { return moduleWarnings_; }

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The module's controls act once per press through the program's filter of held keys.
        brix_ui::HeldKeyFilter::InstallOn(*QCoreApplication::instance());
        engine->rootContext()->setContextProperty(QStringLiteral("galleryFolder"),
                                                  QString::fromUtf8(BRIX_UI_GALLERY_DIR));
        engine->rootContext()->setContextProperty(QStringLiteral("temporaryFiles"), &temporaryFiles_);
        engine->rootContext()->setContextProperty(QStringLiteral("keyboard"), &keyboard_);
        connect(engine, &QQmlEngine::warnings, this, &Setup::RecordModuleWarnings);
    }

private:
    void RecordModuleWarnings(const QList<QQmlError>& warnings)
    {
        for (const QQmlError& warning : warnings) {
            const QString text = warning.toString();
            if (text.contains(kModulePath))
                moduleWarnings_.append(text);
        }
    }

    QStringList moduleWarnings_;
    TemporaryFiles temporaryFiles_;
    Keyboard keyboard_;
};

}  // namespace

int main(int argc, char** argv)
{
    // A folder of pictures for each scene graph the gallery is drawn with.
    for (const char* renderer : {"opengl", "software"})
        QDir(QString::fromUtf8(BRIX_UI_GALLERY_DIR)).mkpath(QString::fromLatin1(renderer));
    // Host models that the tests set on the module's lists.
    qmlRegisterType<ActiveAudioTestModel>("BrixUiTestModels", 1, 0, "ActiveAudioTestModel");
    Setup setup;
    const int result = quick_test_main_with_setup(argc, argv, "brix_ui", QUICK_TEST_SOURCE_DIR, &setup);
    for (const QString& warning : setup.ModuleWarnings())
        std::fprintf(stderr, "FAIL: QML warning from the widget module: %s\n", qPrintable(warning));
    return (result != 0 || !setup.ModuleWarnings().isEmpty()) ? 1 : 0;
}

#include "main.moc"
