#include "HeldKeyFilter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QVariant>
#include <QtGui/QInputMethodQueryEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>

#include <utility>

namespace brix_ui {

namespace {

bool IsModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr;
}

// What `target` answers to one input-method query (an invalid value when it takes no text).
QVariant InputMethodAnswer(QObject* target, Qt::InputMethodQuery query)
{
    QInputMethodQueryEvent ask(query);
    QCoreApplication::sendEvent(target, &ask);
    return ask.value(query);
}

// Whether the key event goes to an object that takes `key` as text: any text field for Space, a
// multi-line one for Return and Enter.
bool TypedAsText(QObject* watched, int key)
{
    // A window hands its key events to its focus object; an item or a control gets them itself.
    QObject* target = watched->isWindowType() ? static_cast<QWindow*>(watched)->focusObject() : watched;
    if (target == nullptr || !InputMethodAnswer(target, Qt::ImEnabled).toBool())
        return false;
    if (key == Qt::Key_Space)
        return true;
    const auto hints = Qt::InputMethodHints(InputMethodAnswer(target, Qt::ImHints).toInt());
    return hints.testFlag(Qt::ImhMultiLine);
}

}  // namespace

HeldKeyFilter::HeldKeyFilter(QObject* parent) : QObject(parent) {}

void HeldKeyFilter::InstallOn(QCoreApplication& application)
{
    if (application.findChild<HeldKeyFilter*>(QString(), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    application.installEventFilter(new HeldKeyFilter(&application));
}

bool HeldKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        pressRepeats_ = key->isAutoRepeat();
        if (!IsRepeatOfAnActingKey(watched, *key))
            return false;
        // Taken as overridden, so that no shortcut is tried; the press that follows is dropped too.
        key->accept();
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        pressRepeats_ = false;
        return IsRepeatOfAnActingKey(watched, *static_cast<QKeyEvent*>(event));
    case QEvent::Shortcut:
        return std::exchange(pressRepeats_, false) && !ShortcutRepeats(watched);
    default:
        return false;
    }
}

bool HeldKeyFilter::IsRepeatOfAnActingKey(QObject* watched, const QKeyEvent& event)
{
    if (!event.isAutoRepeat())
        return false;
    const int key = event.key();
    if (IsModifierKey(key))
        return true;
    const bool acting = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    return acting && !TypedAsText(watched, key);
}

bool HeldKeyFilter::ShortcutRepeats(QObject* shortcut)
{
    // A menu entry that shows an Action takes the Action's shortcut for it.
    if (auto* action = shortcut->property("action").value<QObject*>())
        shortcut = action;
    return shortcut->property("autoRepeat").toBool();
}

}  // namespace brix_ui
