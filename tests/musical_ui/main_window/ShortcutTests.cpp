/*
 * Tests the script's shortcut text conversion: given an OS name, "Cmd" in any letter case becomes
 * "Ctrl" on linux, windows and unix, while the rest of the text stays as typed, and it is left
 * alone on osx and macos. Given no OS name, the conversion yields text that Qt's portable parser
 * reads as Ctrl+Shift+M on this machine. Convert builds a small QML object once per test that
 * wraps the script's two functions and calls them by name through the meta-object system. TearDown
 * drops that object before the base fixture tears down.
 */
#include "QmlTest.h"

#include <QKeySequence>
#include <QMetaObject>
#include <QVariant>

namespace {

using musical_test::QmlTest;

class ShortcutTest : public QmlTest {
protected:
    // A null os, as QString() gives, picks the platform form; any other value is passed to the
    // script as the OS name.
    QString Convert(const QString& shortcut, const QString& os)
    {
        if (!converter_) {
            converter_ = CreateFromQml(
                "import QtQuick\n"
                "import \"qrc:/qt/qml/com/fernwhistlestudios/musical_ui/qml/Shortcuts.js\" as Shortcuts\n"
                "QtObject {\n"
                "  function forOs(shortcut, os) { return Shortcuts.convertShortCutForOs(shortcut, os) }\n"
                "  function forThisPlatform(shortcut) { return Shortcuts.convertShortCutForPlatform(shortcut) }\n"
                "}\n");
        }
        QVariant result;
        if (os.isNull())
            QMetaObject::invokeMethod(converter_.get(), "forThisPlatform", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, shortcut));
        else
            QMetaObject::invokeMethod(converter_.get(), "forOs", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, shortcut), Q_ARG(QVariant, os));
        // If the call fails, result stays an invalid QVariant and its toString is an empty string,
        // so the expectation reports a mismatch instead of crashing.
        return result.toString();
    }

    void TearDown() override
    {
        // The QML object is destroyed here, while the base fixture's state is still up.
        converter_.reset();
        QmlTest::TearDown();
    }

    std::unique_ptr<QObject> converter_;
};

TEST_F(ShortcutTest, CmdBecomesCtrlOnEveryPlatformButMacOs)
{
    struct Case {
        const char* shortcut;
        const char* os;
        const char* expected;
    };
    for (const Case& c : {Case{"Cmd+S", "linux", "Ctrl+S"}, Case{"cmd+shift+z", "windows", "Ctrl+shift+z"},
                          Case{"Shift+Cmd+G", "linux", "Shift+Ctrl+G"}, Case{"CMD+b", "unix", "Ctrl+b"},
                          Case{"Space", "linux", "Space"}, Case{"Cmd+S", "osx", "Cmd+S"},
                          Case{"cmd+z", "macos", "cmd+z"}}) {
        EXPECT_EQ(Convert(c.shortcut, c.os), c.expected) << c.shortcut << " on " << c.os;
    }
}

TEST_F(ShortcutTest, OnThisMachineTheConvertedShortcutIsOneQtReads)
{
    // The unconverted text must not already parse as Ctrl+Shift+M, or the check below would pass
    // without any conversion.
    EXPECT_NE(QKeySequence(QStringLiteral("Shift+Cmd+M"), QKeySequence::PortableText),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    const QKeySequence sequence(Convert(QStringLiteral("Shift+Cmd+M"), QString()), QKeySequence::PortableText);
    EXPECT_EQ(sequence, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
}

}  // namespace
