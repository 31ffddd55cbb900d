// SPDX-License-Identifier: GPL-3.0-or-later
#include "prizes/initext.h"

#include "platform/gbkcodec.h"

#include <optional>

namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF");
const QByteArray utf16LeBom("\xFF\xFE");
const QByteArray utf16BeBom("\xFE\xFF");

// Length of the valid UTF-8 sequence starting at i, or 0. Overlong forms,
// surrogates and code points past U+10FFFF are invalid, as in the standard.
int utf8SequenceLength(const QByteArray &bytes, int i)
{
    const auto byte = [&](int at) { return at < bytes.size() ? uchar(bytes.at(at)) : 0u; };
    const uint lead = byte(i);
    const auto continuation = [&](int at, uint low = 0x80, uint high = 0xBF) {
        const uint b = byte(at);
        return b >= low && b <= high;
    };
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(i + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const uint low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        const uint high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
        return continuation(i + 1, low, high) && continuation(i + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const uint low = lead == 0xF0 ? 0x90 : 0x80;
        const uint high = lead == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
        return continuation(i + 1, low, high) && continuation(i + 2) && continuation(i + 3) ? 4 : 0;
    }
    return 0;
}

bool isValidUtf8(const QByteArray &bytes)
{
    for (int i = 0; i < bytes.size();) {
        const int length = utf8SequenceLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// Whether every byte outside ASCII belongs to a two-byte GBK character: a
// lead byte 0x81-0xFE and a trail byte 0x40-0x7E or 0x80-0xFE. The decoders
// map the single bytes 0x80 and 0xFF too (to the euro sign and a private
// character), but no GBK editor writes them; refusing them, and any lead byte
// before a space, a line end or punctuation, keeps most Latin-1 text out.
bool isValidGbk(const QByteArray &bytes)
{
    for (int i = 0; i < bytes.size(); ++i) {
        const uint lead = uchar(bytes.at(i));
        if (lead < 0x80)
            continue;
        if (lead == 0x80 || lead == 0xFF || i + 1 == bytes.size())
            return false;
        const uint trail = uchar(bytes.at(++i));
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF)
            return false;
    }
    return true;
}

QByteArray withoutBom(const QByteArray &bytes)
{
    return bytes.startsWith(utf8Bom) ? bytes.mid(utf8Bom.size()) : bytes;
}

// The UTF-16 code units after the byte-order mark, each as it stands: an
// unpaired surrogate stays one and is escaped as such, and an odd last byte
// (a file cut short) is left out.
QString fromUtf16(const QByteArray &bytes, bool bigEndian)
{
    const int units = (bytes.size() - utf16LeBom.size()) / 2;
    QString text(units, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const uchar *>(bytes.constData()) + utf16LeBom.size();
    for (int i = 0; i < units; ++i) {
        const uint first = in[2 * i];
        const uint second = in[2 * i + 1];
        text[i] = QChar(ushort(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    return text;
}

bool isHexDigit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Where QSettings' reader stands in a line as it splits an INI file into
// lines, sections, keys and values. Only ASCII characters move it, so the
// walk is the same on the decoded text as on the bytes.
enum class Place { LineStart, Section, Key, Value, Comment };

// Where the reader goes from place on u, a character that is neither a line
// end nor one a backslash takes with it.
Place placeOn(Place place, ushort u, bool inQuotes)
{
    if (place == Place::LineStart)
        place = u == '[' ? Place::Section : u == ';' ? Place::Comment : Place::Key;
    if (inQuotes)
        return place;
    if (u == '=' && place == Place::Key)
        return Place::Value;
    if (u == ';' && (place == Place::Key || place == Place::Value))
        return Place::Comment;
    return place;
}

// The escaped bytes, written a character at a time in the form its place
// needs.
class EscapedText
{
public:
    explicit EscapedText(int size) { m_out.reserve(size + size / 2); }

    QByteArray bytes() const { return m_out; }

    // An ASCII character that stands for itself and ends no escape: white
    // space before a key.
    void asIs(ushort u) { m_out += char(u); }

    // A line end; outside quotes the line's escapes end with it.
    void lineEnd(ushort u, bool inQuotes)
    {
        m_out += char(u);
        if (!inQuotes)
            m_afterHexEscape = false;
    }

    // A backslash takes the next character with it, a line end included.
    void backslashWith(QChar next, Place place)
    {
        m_out += '\\';
        m_afterHexEscape = false;
        put(next, place);
        m_afterHexEscape = false;
    }

    void put(QChar c, Place place)
    {
        const ushort u = c.unicode();
        if (place == Place::Key || place == Place::Section) {
            if (u < 0x80)
                m_out += char(u);
            else if (u <= 0xFF)
                m_out += '%' + QByteArray::number(u, 16).toUpper();
            else
                m_out += "%U" + QByteArray::number(u, 16).toUpper().rightJustified(4, '0');
            return;
        }
        // In values Qt 5 writes \x and the UTF-16 code in hex; since the
        // reader takes every hex digit that follows, a digit right after such
        // an escape is escaped as well.
        m_afterHexEscape = u >= 0x7F || (m_afterHexEscape && isHexDigit(c));
        if (m_afterHexEscape)
            m_out += "\\x" + QByteArray::number(u, 16);
        else
            m_out += char(u);
    }

private:
    QByteArray m_out;
    bool m_afterHexEscape = false;
};

// Walks the text as QSettings' reader would and escapes each character
// outside ASCII in the form its place needs.
QByteArray escapedText(const QString &text)
{
    EscapedText out(text.size());
    Place place = Place::LineStart;
    bool inQuotes = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (u == '\n' || u == '\r') {
            out.lineEnd(u, inQuotes);
            if (!inQuotes)
                place = Place::LineStart;
        } else if (place == Place::LineStart && (u == ' ' || u == '\t')) {
            out.asIs(u);
        } else {
            place = placeOn(place, u, inQuotes);
            if (u == '\\' && place != Place::Comment) {
                if (i + 1 < text.size())
                    out.backslashWith(text.at(++i), place);
                else
                    out.asIs(u);
                continue;
            }
            if (u == '"' && place != Place::Comment)
                inQuotes = !inQuotes;
            out.put(c, place);
        }
    }
    return out.bytes();
}

} // namespace

bool IniText::isAscii(const QByteArray &bytes)
{
    for (char c : bytes) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

IniText::Encoding IniText::detect(const QByteArray &bytes)
{
    if (isAscii(bytes))
        return Encoding::Ascii;
    if (bytes.startsWith(utf16LeBom))
        return Encoding::Utf16Le;
    if (bytes.startsWith(utf16BeBom))
        return Encoding::Utf16Be;
    const QByteArray text = withoutBom(bytes);
    if (isValidUtf8(text))
        return Encoding::Utf8;
    if (isValidGbk(text) && GbkCodec::decode(text))
        return Encoding::Gbk;
    return Encoding::Latin1;
}

QString IniText::decode(const QByteArray &bytes)
{
    switch (detect(bytes)) {
    case Encoding::Ascii:
        return QString::fromLatin1(bytes);
    case Encoding::Utf8:
        return QString::fromUtf8(withoutBom(bytes));
    case Encoding::Gbk:
        return GbkCodec::decode(withoutBom(bytes)).value_or(QString());
    case Encoding::Utf16Le:
        return fromUtf16(bytes, false);
    case Encoding::Utf16Be:
        return fromUtf16(bytes, true);
    case Encoding::Latin1:
        break;
    }
    return QString::fromLatin1(withoutBom(bytes));
}

QByteArray IniText::escaped(const QByteArray &bytes)
{
    if (isAscii(bytes))
        return bytes;
    return escapedText(decode(bytes));
}
