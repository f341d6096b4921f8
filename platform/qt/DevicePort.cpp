/*
 * Passes both inner ports' events on as its own and keeps the line settings of both ports in step.
 */
#include "platform/qt/DevicePort.h"

#include "platform/PortAddress.h"

DevicePort::DevicePort()
{
    m_serialPort.setEventHandler([this](Event event) { raise(event); });
    m_networkPort.setEventHandler([this](Event event) { raise(event); });
}

void DevicePort::setPortName(const QString &name)
{
    const bool network = PortAddress::isNetwork(name);
    // Switching between serial and network closes the port in use before the other takes over.
    if (network != m_network)
        active().close();
    m_network = network;
    active().setPortName(name);
}

// Both keep the settings, so that the one chosen next opens with them.
bool DevicePort::applySettings(const QString &settings)
{
    const bool applied = active().applySettings(settings);
    if (applied)
        (m_network ? static_cast<Port &>(m_serialPort) : m_networkPort).applySettings(settings);
    return applied;
}
