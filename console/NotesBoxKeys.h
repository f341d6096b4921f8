#pragma once

#include <QObject>
#include <functional>

class QPlainTextEdit;

// The keys of a notes box: Tab and Shift+Tab move on to the next control, as
// everywhere else in a window, and Ctrl+Tab types a tab. With an action for
// Enter, Enter runs it (the dialog's OK) and Shift+Enter breaks the line.
class NotesBoxKeys : public QObject
{
public:
    // The object belongs to the box.
    static NotesBoxKeys *attach(QPlainTextEdit *box, std::function<void()> onEnter = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    NotesBoxKeys(QPlainTextEdit *box, std::function<void()> onEnter);

    QPlainTextEdit *m_box;
    std::function<void()> m_onEnter;
};
