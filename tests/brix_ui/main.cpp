// Runs the Qt Quick tests of the widget module against its compiled form: the module's plugin is
// linked statically and its documents are found under the import path "qrc:/qt/qml" only.
//
// Binding errors and other QML warnings do not fail a Qt Quick test by themselves, so every warning of
// the QML engine that names the module is recorded, and the run fails when there was any.

#include "ActiveAudioTestModel.h"
#include "HeldKeyFilter.h"
#include "HeldKeys.h"

#include <QtPlugin>
#include <QtCore/QCoreApplication>
#include <QtQml/QJSValue>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQml/QQmlError>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQml/qqml.h>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtQuickTest/quicktest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <cstdio>
#include <vector>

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

// Keys that QtTest's keyPress and keyClick cannot send: a key held down, with its auto-repeats as each
// window system sends them (tests/support/HeldKeys.h).
class Keyboard : public QObject {
    Q_OBJECT

public:
    // The rows of a data-driven test, each once for every way of repeating a held key: its `way` names
    // it, and its tag ends with the name.
    Q_INVOKABLE QVariantList eachWay(const QVariantList& rows) const
    {
        QVariantList wayRows;
        for (const QVariant& row : rows) {
            for (const brix_test::KeyRepeats repeats : brix_test::kEveryKeyRepeats) {
                QVariantMap wayRow = row.toMap();
                const QString way = QString::fromLatin1(brix_test::Name(repeats));
                wayRow.insert(QStringLiteral("way"), way);
                wayRow.insert(QStringLiteral("tag"), wayRow.value(QStringLiteral("tag")).toString() + ", " + way);
                wayRows.append(wayRow);
            }
        }
        return wayRows;
    }

    // Holds `key` down in the window of `item`: the press, then `repeats` auto-repeats sent the way
    // named `way`, then the release. The window's focus item gets them, through its shortcuts first;
    // `whileHeld`, a function, is called after the last repeat, before the release. Returns false when
    // the item is in no window or no way has that name (sending nothing), or when the release did not
    // come through.
    Q_INVOKABLE bool hold(QQuickItem* item, int key, int repeats, const QString& way, QJSValue whileHeld) const
    {
        QWindow* window = item != nullptr ? item->window() : nullptr;
        for (const brix_test::KeyRepeats how : brix_test::kEveryKeyRepeats) {
            if (window != nullptr && way == QLatin1String(brix_test::Name(how)))
                return brix_test::HoldKey(window, static_cast<Qt::Key>(key), repeats, how, Qt::NoModifier,
                                          [&whileHeld] {
                                              if (whileHeld.isCallable())
                                                  whileHeld.call();
                                          });
        }
        return false;
    }
    Q_INVOKABLE bool hold(QQuickItem* item, int key, int repeats, const QString& way) const
    {
        return hold(item, key, repeats, way, QJSValue());
    }

    // Sends the window of `item` presses and releases as a window system does: each stroke is
    // [key, pressed, milliseconds after the first]. Returns false, sending nothing, when the item is in
    // no window.
    Q_INVOKABLE bool strokes(QQuickItem* item, const QVariantList& strokes) const
    {
        QWindow* window = item != nullptr ? item->window() : nullptr;
        if (window == nullptr)
            return false;
        std::vector<brix_test::KeyStroke> keys;
        for (const QVariant& stroke : strokes) {
            const QVariantList fields = stroke.toList();
            keys.push_back({static_cast<Qt::Key>(fields.value(0).toInt()), fields.value(1).toBool(),
                            fields.value(2).toInt()});
        }
        brix_test::SendKeys(window, keys);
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
