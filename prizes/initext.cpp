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

// Walks the text the way QSettings splits an INI file into lines, keys and
// values, so that each character outside ASCII is escaped in the form its
// place needs. Only ASCII characters steer QSettings' reader, so the walk is
// the same on the decoded text as on the bytes.
class Escaper
{
public:
    explicit Escaper(const QString &text) : m_text(text) {}

    QByteArray run()
    {
        m_out.reserve(m_text.size() + m_text.size() / 2);
        for (int i = 0; i < m_text.size(); ++i)
            step(i);
        return m_out;
    }

private:
    enum class Place { LineStart, Section, Key, Value, Comment };

    void step(int &i)
    {
        const QChar c = m_text.at(i);
        const ushort u = c.unicode();
        if (u == '\n' || u == '\r') {
            m_out += char(u);
            if (!m_inQuotes) {
                m_place = Place::LineStart;
                m_escapeHexDigit = false;
            }
            return;
        }
        if (m_place == Place::LineStart) {
            if (u == ' ' || u == '\t') {
                m_out += char(u);
                return;
            }
            m_place = u == '[' ? Place::Section : u == ';' ? Place::Comment : Place::Key;
        }
        if (u == '\\' && m_place != Place::Comment) {
            // A backslash takes the next character with it, a line end included.
            m_out += '\\';
            m_escapeHexDigit = false;
            if (i + 1 < m_text.size()) {
                ++i;
                put(m_text.at(i));
                m_escapeHexDigit = false;
            }
            return;
        }
        if (u == '"' && m_place != Place::Comment)
            m_inQuotes = !m_inQuotes;
        else if (u == '=' && m_place == Place::Key && !m_inQuotes)
            m_place = Place::Value;
        else if (u == ';' && !m_inQuotes && (m_place == Place::Key || m_place == Place::Value))
            m_place = Place::Comment;
        put(c);
    }

    void put(QChar c)
    {
        const ushort u = c.unicode();
        if (m_place == Place::Key || m_place == Place::Section) {
            if (u < 0x80) {
                m_out += char(u);
            } else if (u <= 0xFF) {
                m_out += '%' + QByteArray::number(u, 16).toUpper();
            } else {
                m_out += "%U" + QByteArray::number(u, 16).toUpper().rightJustified(4, '0');
            }
            return;
        }
        // In values Qt 5 writes \x and the UTF-16 code in hex; since the
        // reader takes every hex digit that follows, a digit right after such
        // an escape is escaped as well.
        if (u >= 0x7F || (m_escapeHexDigit && isHexDigit(c))) {
            m_out += "\\x" + QByteArray::number(u, 16);
            m_escapeHexDigit = true;
        } else {
            m_out += char(u);
            m_escapeHexDigit = false;
        }
    }

    const QString &m_text;
    QByteArray m_out;
    Place m_place = Place::LineStart;
    bool m_inQuotes = false;
    bool m_escapeHexDigit = false;
};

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
    return Escaper(decode(bytes)).run();
}
