/*
 * Switches the serial line between 9600 and 115200 baud and keeps LinkState's port settings and
 * the main window's port indicator in step. selectBaud does the full switch with the logger: "u",
 * a short wait, the new port settings, another wait, then a 16-character text write at 02F0 that
 * proves the new rate. autoSwitchBaud moves up to 115200 after a header read when allowed.
 * followLogger changes only the port, for a logger already at that rate. subResetBaud stores 9600
 * as the logger's startup rate.
 */
#include "link/BaudSwitch.h"

#include "link/DebugSwitches.h"
#include "link/Trace.h"
#include "wire/WireFormats.h"
#include "link/LinkWait.h"
#include "platform/Dialogs.h"
#include "platform/Port.h"
#include "platform/PortAddress.h"
#include "platform/StartupSettings.h"

namespace {

// selectBaud and autoSwitchBaud find the current rate by searching m_state.portSettings for "9600"
// or "115200" inside these strings.
const QString Baud9600 = QStringLiteral("9600,N,8,1");
const QString Baud115K = QStringLiteral("115200,N,8,1");
const QString CrLf = QStringLiteral("\r\n");

} // namespace

BaudSwitch::BaudSwitch(Port &port, EventLoop &loop, SettingsStore &settings, Dialogs &dialogs,
                       LinkState &state, DebugSwitches &switches, Trace &trace)
    : m_port(port)
    , m_loop(loop)
    , m_settings(settings)
    , m_dialogs(dialogs)
    , m_state(state)
    , m_switches(switches)
    , m_trace(trace)
{
}

// Gives "Net" for a network port name, otherwise e.g. "Com 3"; callers append "-115" or "-9.6".
QString BaudSwitch::comText() const
{
    if (PortAddress::isNetwork(m_port.portName()))
        return QStringLiteral("Net");
    return QStringLiteral("Com %1").arg(m_state.commPortNum);
}

void BaudSwitch::selectBaud(bool highSpeed)
{
    const QString target = highSpeed ? Baud115K : Baud9600;
    // Already at the requested rate: nothing is sent and no signal is emitted.
    if (m_state.portSettings.contains(highSpeed ? QStringLiteral("115200") : QStringLiteral("9600")))
        return;
    // Behind a raw device server the line keeps the server's rate: a logger
    // told to change would be out of reach until it is powered up again.
    if (highSpeed && !m_port.setsLineRate()) {
        m_dialogs.Message_Box(QStringLiteral("Cannot change to 115KBaud--the network device server's "
                                             "rate is fixed (use an rfc2217:// port to change it)."),
                              Dialogs::OkOnly, QStringLiteral("Baud Rate change Error Detected in subBaud 115 KB"));
        Q_EMIT baudSelected(false);
        return;
    }
    // With no logger, 9600 is set on the port alone, while 115200 is refused because no logger can
    // confirm it.
    if (!m_state.loggerConnected) {
        if (highSpeed) {
            const QString text = QStringLiteral("Cannot change to 115KBaud--no logger connected.");
            if (m_switches.monitor)
                m_trace.subDebugPrintERR(text);
            m_dialogs.Message_Box(text, Dialogs::OkOnly,
                                  QStringLiteral("Baud Rate change Error Detected in subBaud 115 KB"));
            Q_EMIT baudSelected(false);
            return;
        }
        m_port.applySettings(Baud9600);
        m_state.portSettings = Baud9600;
        Q_EMIT baudSelected(false);
        return;
    }
    // "u" makes the logger follow the next message's rate, and the 0.2 s wait lets it take that
    // command before the port changes. The 0.1 s wait settles the line before the proof write.
    Q_EMIT baudSelected(highSpeed);
    if (m_sendCommand)
        m_sendCommand(QStringLiteral("u"), QString(), QString(), QString(), 0);
    subWait(m_loop, m_state.commAbort, 0.2f);
    m_port.applySettings(target);
    m_state.portSettings = target;
    subWait(m_loop, m_state.commAbort, 0.1f);
    // Each proof text is exactly 16 characters, the only length CommandTransport accepts for a "d"
    // write.
    const QString proof = highSpeed ? QStringLiteral("115.2KBaud123456")
                                    : QStringLiteral("9600Baud90123456");
    if (m_sendCommand)
        m_sendCommand(QStringLiteral("d"), QStringLiteral("02F0"), QStringLiteral("#"), proof, 16);
    if (m_switches.monitor)
        m_trace.subDebugPrintERR((highSpeed ? QStringLiteral("Baud rate set to 115 KB")
                                            : QStringLiteral("Baud rate set to 9.6 KB"))
                                 + CrLf);
    Q_EMIT comStatusIndicator(comText() + u'-' + (highSpeed ? QStringLiteral("115") : QStringLiteral("9.6")),
                              IndicatorColour::DarkGreen);
}

bool BaudSwitch::autoBaud() const
{
    // Both the operator's box and a port that can set its line rate are needed.
    return m_autoBaud && m_port.setsLineRate();
}

void BaudSwitch::autoSwitchBaud()
{
    // Only moves upward from 9600, and only when the logger reported itself high-speed capable.
    if (m_state.portSettings.contains(QStringLiteral("9600")) && m_state.hiSpeedCapable && autoBaud())
        selectBaud(true);
}

void BaudSwitch::followLogger(bool highSpeed)
{
    const QString target = highSpeed ? Baud115K : Baud9600;
    m_port.applySettings(target);
    m_state.portSettings = target;
    Q_EMIT baudSelected(highSpeed);
    Q_EMIT comStatusIndicator(comText() + u'-' + (highSpeed ? QStringLiteral("115") : QStringLiteral("9.6")),
                              IndicatorColour::DarkGreen);
}

void BaudSwitch::subResetBaud()
{
    m_state.loggerBaud = Baud9600;
    StartupSettings(m_settings).save(QStringLiteral("Logger_Baud"), m_state.loggerBaud);
    // left(2) of "9600,N,8,1" shows "Com 1-96"; red when the port is closed.
    Q_EMIT comStatusIndicator(comText() + u'-' + m_state.loggerBaud.left(2),
                              m_port.isOpen() ? IndicatorColour::DarkGreen : IndicatorColour::Red);
}
