/*
 * Gives a plain-text notes box its keyboard rules by installing an event filter on it. attach
 * makes the filter a child object of the box, and the constructor switches Tab to moving focus.
 * The filter then takes only key presses on the box, and the keys it does not handle go on to the
 * box unchanged.
 */
#include "console/NotesBoxKeys.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

NotesBoxKeys *NotesBoxKeys::attach(QPlainTextEdit *box, std::function<void()> onEnter)
{
    // The constructor passes the box as QObject parent, so the box deletes this object with itself
    // and the caller need not keep the pointer.
    return new NotesBoxKeys(box, std::move(onEnter));
}

NotesBoxKeys::NotesBoxKeys(QPlainTextEdit *box, std::function<void()> onEnter)
    : QObject(box)
    , m_box(box)
    , m_onEnter(std::move(onEnter))
{
    // Tab and Shift+Tab now move focus, so Ctrl+Tab, handled below, is the only way to type a tab.
    box->setTabChangesFocus(true);
    box->installEventFilter(this);
    // The key help is added only when Enter has an action; a line break separates it from any
    // tooltip already set.
    if (m_onEnter)
        box->setToolTip(box->toolTip()
                        + (box->toolTip().isEmpty() ? QString() : QStringLiteral("\n"))
                        + QStringLiteral("Enter: OK. Shift+Enter: new line. Ctrl+Tab: tab."));
}

bool NotesBoxKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_box || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // The keypad flag is dropped, so the keypad's Enter counts the same as the main Return key.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Tab && modifiers == Qt::ControlModifier) {
        m_box->insertPlainText(QStringLiteral("\t"));
        return true;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Without an Enter action, neither branch applies and Enter and Shift+Enter reach the box as
    // usual.
    if (enter && m_onEnter && modifiers == Qt::NoModifier) {
        m_onEnter();
        return true;
    }
    if (enter && m_onEnter && modifiers == Qt::ShiftModifier) {
        m_box->insertPlainText(QStringLiteral("\n"));
        return true;
    }
    return QObject::eventFilter(watched, event);
}
