#pragma once

#include "app/PacedLogger.h"

#include <QString>
#include <optional>
#include <termios.h>

// The simulated logger on the master side of a pseudo-terminal. Keeps its
// own handle on the slave side, so that reads do not fail while no terminal
// is connected and the terminal's settings (its baud rate) can be read at
// any time. A pseudo-terminal passes bytes on at once, whatever rate is set
// on it: the pacing is PacedLogger's.
class PtyLogger : public PacedLogger
{
public:
    struct Speed
    {
        speed_t code;
        int baud;
    };
    static std::optional<speed_t> speedCode(int baud);
    static QString describeSpeeds();

    PtyLogger(LoggerSimulator &logger, int initialBaud, qint64 turnaroundNs);
    ~PtyLogger() override;

    bool open(QString *error);
    QString path() const { return m_path; }
    // The rate the terminal has set on its side of the line.
    int terminalBaud() const;

protected:
    int lineBaud() const override { return terminalBaud(); }

private:
    static bool fail(QString *error, const QString &what);

    int m_initialBaud;
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};
