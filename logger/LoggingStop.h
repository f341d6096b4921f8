#pragma once

#include <QString>

class Dialogs;
class LoggerConnection;

// Lines written into a logger that is logging would corrupt its running
// test: whatever writes header or data lines asks to stop logging first.
class LoggingStop
{
public:
    // True when the logger is not logging, or the operator agreed and logging
    // was switched off; false (nothing to be written) when the operator
    // declined or the link failed. `action` names what would corrupt the
    // test, such as "Loading a header file".
    static bool stopped(LoggerConnection &connection, Dialogs &dialogs, const QString &action);

    // The two questions before an operator stops a test: "Stop Logging?"
    // (OK/Cancel), then a beep and "Do you really want to stop the logger?"
    // under `confirmTitle` (Yes/No, No the default). True when both were
    // answered to stop.
    static bool operatorAgrees(Dialogs &dialogs, const QString &confirmTitle);
};
