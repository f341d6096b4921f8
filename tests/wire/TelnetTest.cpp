/*
 * Tests the telnet layer that carries the serial line over a network: command framing and the
 * COM-port control sub-negotiations, the decoder that splits a received stream into items, and the
 * option negotiator seen from both ends. Each test builds its raw stream with bytes() and renders
 * the decoder's items through describe(), so a whole sequence is compared in one expectation.
 */
#include "wire/ComPortControl.h"
#include "wire/Telnet.h"
#include "wire/TelnetDecoder.h"
#include "wire/TelnetOptions.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Each int is cut to a char, so 255 gives the 0xFF byte that starts every telnet command.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

using Kind = TelnetDecoder::Item::Kind;

// Data joined, commands written as "verb/option" or "sb option: payload".
QStringList describe(const std::vector<TelnetDecoder::Item> &items)
{
    QStringList out;
    for (const TelnetDecoder::Item &item : items) {
        // Any item that is neither data nor a negotiation is shown as a sub-negotiation, with its
        // option and hex payload.
        if (item.kind == Kind::Data)
            out << "data " + QString::fromLatin1(item.bytes.toHex());
        else if (item.kind == Kind::Negotiation)
            out << QStringLiteral("%1/%2").arg(item.verb).arg(item.option);
        else
            out << QStringLiteral("sb %1: %2").arg(item.option).arg(QString::fromLatin1(item.bytes.toHex()));
    }
    return out;
}

} // namespace

TEST(Telnet, FramesKnownAnswers)
{
    // Only 0xFF is doubled; the carriage return passes unchanged.
    EXPECT_EQ(Telnet::escape(bytes({0x41, 0xFF, 0x0D})), bytes({0x41, 0xFF, 0xFF, 0x0D}));
    EXPECT_EQ(Telnet::command(Telnet::Will, Telnet::ComPortOption), bytes({255, 251, 44}));
    // SET-BAUDRATE 115200 = 0x0001C200; a 255 in a value is doubled.
    EXPECT_EQ(ComPortControl::setBaudRate(115200), bytes({255, 250, 44, 1, 0x00, 0x01, 0xC2, 0x00, 255, 240}));
    // The value 0xFF is sent as 00 00 00 FF, and that FF is doubled so the closing 255 240 cannot
    // be misread.
    EXPECT_EQ(ComPortControl::setBaudRate(0xFF), bytes({255, 250, 44, 1, 0, 0, 0, 255, 255, 255, 240}));
    EXPECT_EQ(ComPortControl::setByte(ComPortControl::SetParity, ComPortControl::parityValue(u'E')),
              bytes({255, 250, 44, 3, 3, 255, 240}));
    EXPECT_EQ(ComPortControl::serverReply(ComPortControl::NotifyModemState, bytes({0x30})),
              bytes({255, 250, 44, 107, 0x30, 255, 240}));
    // A baud rate is four big-endian bytes: 0x00002580 is 9600. Two bytes give no value.
    EXPECT_EQ(ComPortControl::baudRateOf(bytes({0, 0, 0x25, 0x80})), 9600u);
    EXPECT_FALSE(ComPortControl::baudRateOf(bytes({0x25, 0x80})));
}

TEST(TelnetDecoder, SplitsDataNegotiationsAndSubnegotiations)
{
    TelnetDecoder decoder;
    decoder.setPeerBinary(true);
    // Traced: 'a', the doubled 255 and 'b' are data; 255 253 44 is a negotiation; the
    // sub-negotiation payload 107 0x10 255 keeps one 255 from the doubled pair; 255 241 yields no
    // item; and CR NUL stays data because the peer is binary.
    const QByteArray stream = bytes({'a', 255, 255, 'b', 255, 253, 44, 255, 250, 44, 107, 0x10, 255, 255, 255, 240,
                                     255, 241, 'c', 0x0D, 0x00});
    EXPECT_EQ(describe(decoder.feed(stream)),
              (QStringList{"data 61ff62", "253/44", "sb 44: 6b10ff", "data 630d00"}));
}

TEST(TelnetDecoder, CommandsCutBetweenReadsAreCompleted)
{
    const QByteArray stream = bytes({'x', 255, 251, 0, 255, 250, 44, 107, 0x30, 255, 240, 255, 255});
    TelnetDecoder whole;
    const QStringList expected = describe(whole.feed(stream));
    // The cut runs from 0 to the full size, empty halves included, so every split inside a command
    // is tried and the decoder must carry it over to the next feed.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        TelnetDecoder pieces;
        std::vector<TelnetDecoder::Item> items = pieces.feed(stream.left(cut));
        for (TelnetDecoder::Item &item : pieces.feed(stream.mid(cut)))
            items.push_back(item);
        // Data may come in two items; joined it is the same.
        QStringList joined;
        // Adjacent data items are joined, since a cut may split data that the whole stream gives
        // as one item.
        for (const QString &line : describe(items)) {
            if (line.startsWith("data ") && !joined.isEmpty() && joined.last().startsWith("data "))
                joined.last() += line.mid(5);
            else
                joined << line;
        }
        EXPECT_EQ(joined, expected) << "cut at " << cut;
    }
}

TEST(TelnetDecoder, NonBinaryPeerSendsCarriageReturnAsCrNul)
{
    TelnetDecoder decoder;
    // From a non-binary peer, CR NUL becomes a lone CR, while a NUL after any other byte is kept:
    // 6f 6b 0d 6e 00.
    EXPECT_EQ(describe(decoder.feed(bytes({'o', 'k', 0x0D, 0x00, 'n', 0x00}))), QStringList{"data 6f6b0d6e00"});
}

TEST(TelnetDecoder, OverlongOrBrokenSubnegotiationIsDropped)
{
    TelnetDecoder decoder;
    QByteArray stream = bytes({255, 250, 44});
    // The payload is longer than MaxSubnegotiation, so the whole sub-negotiation is dropped and
    // only the 'a' after it survives.
    stream += QByteArray(TelnetDecoder::MaxSubnegotiation + 10, 'z');
    stream += bytes({255, 240, 'a'});
    EXPECT_EQ(describe(decoder.feed(stream)), QStringList{"data 61"});
    // IAC followed by a negotiation inside a sub-negotiation: the peer broke
    // it off; the negotiation counts.
    EXPECT_EQ(describe(decoder.feed(bytes({255, 250, 44, 7, 255, 253, 0, 'b'}))), (QStringList{"253/0", "data 62"}));
}

TEST(TelnetOptions, ClientAndServerAgreeAndStopAnswering)
{
    TelnetOptions program({Telnet::Binary, Telnet::SuppressGoAhead, Telnet::ComPortOption},
                          {Telnet::Binary, Telnet::SuppressGoAhead});
    TelnetOptions server({Telnet::Binary, Telnet::SuppressGoAhead},
                         {Telnet::Binary, Telnet::SuppressGoAhead, Telnet::ComPortOption});
    QByteArray toServer = program.offer();
    QByteArray toProgram = server.offer();
    int rounds = 0;
    // Each side answers the other's three-byte commands until both fall silent or ten rounds pass;
    // stepping by 3 relies on offers and answers being plain commands.
    for (; rounds < 10 && !(toServer.isEmpty() && toProgram.isEmpty()); ++rounds) {
        QByteArray nextToServer, nextToProgram;
        for (qsizetype i = 0; i + 2 < toProgram.size(); i += 3)
            nextToServer += program.answer(quint8(toProgram[i + 1]), quint8(toProgram[i + 2]));
        for (qsizetype i = 0; i + 2 < toServer.size(); i += 3)
            nextToProgram += server.answer(quint8(toServer[i + 1]), quint8(toServer[i + 2]));
        toServer = nextToServer;
        toProgram = nextToProgram;
    }
    // Finishing in under three rounds shows that agreed options are not confirmed back and forth
    // forever.
    EXPECT_LT(rounds, 3);
    EXPECT_TRUE(program.localOn(Telnet::ComPortOption));
    EXPECT_TRUE(server.remoteOn(Telnet::ComPortOption));
    EXPECT_TRUE(program.localOn(Telnet::Binary) && program.remoteOn(Telnet::Binary));
}

TEST(TelnetOptions, RefusesWhatItDoesNotWantAndConfirmsTurningOff)
{
    TelnetOptions program({Telnet::Binary}, {Telnet::Binary});
    EXPECT_EQ(program.answer(Telnet::Do, Telnet::Echo), Telnet::command(Telnet::Wont, Telnet::Echo));
    EXPECT_EQ(program.answer(Telnet::Will, 24), Telnet::command(Telnet::Dont, 24));
    // Asked by the peer first: agreed and confirmed once.
    EXPECT_EQ(program.answer(Telnet::Do, Telnet::Binary), Telnet::command(Telnet::Will, Telnet::Binary));
    // A repeated request for an option already on gets no answer, which stops confirmation loops.
    EXPECT_EQ(program.answer(Telnet::Do, Telnet::Binary), QByteArray());
    EXPECT_EQ(program.answer(Telnet::Dont, Telnet::Binary), Telnet::command(Telnet::Wont, Telnet::Binary));
    EXPECT_FALSE(program.localOn(Telnet::Binary));
    // A refusal of our own request needs no answer.
    program.offer();
    EXPECT_EQ(program.answer(Telnet::Wont, Telnet::Binary), QByteArray());
    EXPECT_FALSE(program.remoteOn(Telnet::Binary));
}
