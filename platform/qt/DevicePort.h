/*
 * Chooses between a serial and a network port by name and forwards every Port call to whichever is
 * active, so callers see one port. Both inner ports live as long as this object. Only m_network
 * picks between them, and only setPortName() changes it.
 */
#pragma once

#include "platform/Port.h"
#include "platform/qt/NetworkPort.h"
#include "platform/qt/QtSerialPort.h"

// The port the program talks through: a serial device, or a device server
// on the network when the name is an rfc2217:// or socket:// address. The
// name chooses, on every setPortName(); the link sees one Port either way.
class DevicePort : public Port
{
public:
    DevicePort();

    void setPortName(const QString &name) override;
    QString portName() const override { return active().portName(); }

    bool open() override { return active().open(); }
    QString openErrorText() const override { return active().openErrorText(); }
    void close() override { active().close(); }
    bool isOpen() const override { return active().isOpen(); }

    bool applySettings(const QString &settings) override;
    QString settings() const override { return active().settings(); }

    void setDtr(bool on) override { active().setDtr(on); }
    void setRts(bool on) override { active().setRts(on); }
    bool dtr() const override { return active().dtr(); }
    bool rts() const override { return active().rts(); }
    bool cts() const override { return active().cts(); }
    bool dsr() const override { return active().dsr(); }
    bool cd() const override { return active().cd(); }
    bool carriesModemLines() const override { return active().carriesModemLines(); }
    bool setsLineRate() const override { return active().setsLineRate(); }

    int bytesWaiting() const override { return active().bytesWaiting(); }
    int takeByte() override { return active().takeByte(); }
    void write(const QByteArray &bytes) override { active().write(bytes); }
    void discardOutput() override { active().discardOutput(); }
    // NetworkPort does not override this, so over the network it returns false at once and the
    // caller waits through the event loop.
    bool waitForBytes(int maxMs, const std::function<bool()> &enough) override
    {
        return active().waitForBytes(maxMs, enough);
    }

private:
    // The static_cast gives the conditional operator one common type; without it the two branches
    // have unrelated types.
    Port &active() { return m_network ? static_cast<Port &>(m_networkPort) : m_serialPort; }
    const Port &active() const
    {
        return m_network ? static_cast<const Port &>(m_networkPort) : m_serialPort;
    }

    QtSerialPort m_serialPort;
    NetworkPort m_networkPort;
    // False until a network name is set, so a new port acts as the serial device.
    bool m_network = false;
};
