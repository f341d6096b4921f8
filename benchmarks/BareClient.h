#pragma once

#include <QByteArray>
#include <QString>

// The reference for the download figures: the same exchange with the logger
// as the program's data read, written as plainly as it can be (blocking
// reads and writes on the device, no event loop, no files): each command
// letter, its echo, the address a character at a time, the carriage return,
// the reply line, and the checks of echo, length and address.
class BareClient
{
public:
    BareClient() = default;
    ~BareClient();
    BareClient(const BareClient &) = delete;
    BareClient &operator=(const BareClient &) = delete;

    bool open(const QString &device, int baud);
    // Switches the logger and the line to 115200 as the program does.
    bool switchTo115200();
    // Reads data lines 0, 16, 32... `lines` of them; false at the first
    // exchange that fails its checks.
    bool readLines(int lines);
    QString error() const { return m_error; }

private:
    bool exchange(char letter, const QByteArray &body, QByteArray *reply);
    bool writeByte(char byte);
    bool readByte(char *byte);
    bool setSpeed(int baud);

    int m_fd = -1;
    QString m_error;
};
