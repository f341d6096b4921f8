// What a device server sends the program on an RFC 2217 connection: data
// with IAC doubled, option negotiations and COM-PORT sub-negotiations, from
// a server that may be hostile. Input: one byte giving where to cut the
// stream in two reads, then the stream.
// Properties: the two reads give the same data and commands as one; no
// sub-negotiation held is longer than the limit; every answer is one whole
// negotiation of the option asked; data the program escapes decodes to
// itself.
#include "fuzz/FuzzCheck.h"
#include "wire/ComPortControl.h"
#include "wire/Telnet.h"
#include "wire/TelnetDecoder.h"
#include "wire/TelnetOptions.h"

namespace {

struct Decoded
{
    QByteArray data;
    std::vector<TelnetDecoder::Item> commands;
};

Decoded decode(const std::vector<QByteArray> &reads)
{
    TelnetDecoder decoder;
    decoder.setPeerBinary(true);
    Decoded out;
    for (const QByteArray &read : reads) {
        for (TelnetDecoder::Item &item : decoder.feed(read)) {
            if (item.kind == TelnetDecoder::Item::Kind::Data)
                out.data += item.bytes;
            else
                out.commands.push_back(item);
        }
    }
    return out;
}

TelnetOptions client()
{
    return TelnetOptions({Telnet::Binary, Telnet::SuppressGoAhead, Telnet::ComPortOption},
                         {Telnet::Binary, Telnet::SuppressGoAhead});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray stream = FuzzCheck::bytes(data + 1, size - 1);
    const qsizetype cut = qMin<qsizetype>(data[0], stream.size());

    const Decoded whole = decode({stream});
    const Decoded split = decode({stream.left(cut), stream.mid(cut)});
    FuzzCheck::require(whole.data == split.data, "a cut read gives the same data");
    FuzzCheck::require(whole.commands.size() == split.commands.size(), "a cut read gives the same commands");
    for (size_t i = 0; i < whole.commands.size(); ++i) {
        const TelnetDecoder::Item &a = whole.commands[i];
        const TelnetDecoder::Item &b = split.commands[i];
        FuzzCheck::require(a.kind == b.kind && a.verb == b.verb && a.option == b.option && a.bytes == b.bytes,
                           "a cut read gives the same commands");
    }

    TelnetOptions program = client();
    program.offer();
    for (const TelnetDecoder::Item &item : whole.commands) {
        if (item.kind == TelnetDecoder::Item::Kind::Subnegotiation) {
            FuzzCheck::require(item.bytes.size() <= TelnetDecoder::MaxSubnegotiation,
                               "a sub-negotiation held is within the limit");
            if (const auto message = ComPortControl::parse(item.bytes))
                ComPortControl::baudRateOf(message->value);
            continue;
        }
        const QByteArray answer = program.answer(item.verb, item.option);
        FuzzCheck::require(answer.isEmpty()
                               || (answer.size() == 3 && quint8(answer[0]) == Telnet::Iac
                                   && quint8(answer[1]) >= Telnet::Will && quint8(answer[1]) <= Telnet::Dont
                                   && quint8(answer[2]) == item.option),
                           "an answer is one negotiation of the option asked");
    }

    FuzzCheck::require(decode({Telnet::escape(stream)}).data == stream, "escaped data decodes to itself");
    return 0;
}
