/*
 * Drives the calibration window on top of LoggerWindowFixture. openChannel opens the window, logs
 * on and loads one channel, then notes how much the port has already written so textWrites sees
 * only later traffic. box and type reach a numbered field's line edit by its box name, and
 * loggerLine reads 16 characters of the simulated logger's header at an address.
 */
#include "tests/calibration/CalWindowFixture.h"

#include "wire/WireFormats.h"

#include <QRegularExpression>
#include <QTest>

const QDate CalWindowFixture::Today(2026, 12, 10);

CalWindowFixture::CalWindowFixture(const LoggerImage &image) : LoggerWindowFixture(image)
{
}

void CalWindowFixture::openChannel(const QString &channel)
{
    openWindow();
    logOn();
    ASSERT_TRUE(connection.header.headerValid);
    cal().setChannelBox(channel);
    cal().loadChannel();
    // Writes made while logging on and loading stay before this mark, so a test that expects no
    // logger writes is not misled by them.
    m_writtenBefore = port.written().size();
}

QLineEdit *CalWindowFixture::box(int number)
{
    return cal().findChild<QLineEdit *>(QLatin1String(CalFields::field(number).box));
}

void CalWindowFixture::type(int number, const QString &text)
{
    QLineEdit *edit = box(number);
    // Select-all then Delete empties the box through key events, so the box reacts as it would to
    // an operator's typing.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

QString CalWindowFixture::loggerLine(int address) const
{
    return QString::fromLatin1(logger.image().header.mid(address, 16));
}

QStringList CalWindowFixture::textWrites() const
{
    // "d" + address + "#" + 16 characters + checksum, as the transport sends it.
    static const QRegularExpression write(QStringLiteral("d([0-9A-F]{4})#(.{16})[0-9A-F]{2}\r"));
    QStringList writes;
    // Each match becomes "ADDR text": the four hex address digits, a space and the 16-character
    // line, without the two-digit checksum. Example: "d0720#TANK-1.50000E+00" plus its checksum
    // gives "0720 TANK-1.50000E+00".
    const QString sent = QString::fromLatin1(port.written().mid(m_writtenBefore));
    for (auto it = write.globalMatch(sent); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        writes << m.captured(1) + u' ' + m.captured(2);
    }
    return writes;
}
