// SPDX-License-Identifier: GPL-3.0-or-later
#include "testfiles.h"

#include <QFile>

#include <cmath>

namespace {

QByteArray bigEndian16(int v)
{
    return QByteArray(1, char(v >> 8)) + char(v & 0xFF);
}

QByteArray jpegSegment(quint8 marker, const QByteArray &data)
{
    return QByteArray("\xFF") + char(marker) + bigEndian16(data.size() + 2) + data;
}

// Bits packed most significant first, with a zero stuffed after every 0xFF
// byte as JPEG's entropy-coded data needs, the last byte padded with ones.
class BitWriter
{
public:
    void put(quint32 bits, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            m_byte = quint8((m_byte << 1) | ((bits >> i) & 1u));
            if (++m_filled == 8)
                flushByte();
        }
    }
    QByteArray finish()
    {
        while (m_filled != 0)
            put(1, 1);
        return m_out;
    }
    void reserve(qsizetype bytes) { m_out.reserve(bytes); }

private:
    void flushByte()
    {
        m_out += char(m_byte);
        if (m_byte == 0xFF)
            m_out += '\0';
        m_byte = 0;
        m_filled = 0;
    }

    QByteArray m_out;
    quint8 m_byte = 0;
    int m_filled = 0;
};

} // namespace

QByteArray TestFiles::read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TestFiles::write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray TestFiles::bigEndian32(quint32 v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
}

QByteArray TestFiles::pngChunk(const QByteArray &type, const QByteArray &data)
{
    // The CRC-32 PNG puts after every chunk, bit by bit.
    quint32 crc = 0xffffffffu;
    for (const char byte : type + data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return bigEndian32(quint32(data.size())) + type + data + bigEndian32(~crc);
}

QByteArray TestFiles::plainJpeg(QSize size, QRgb colour)
{
    // Quantisation by 1 keeps every DC coefficient as it is: 8 × (level - 128).
    const double r = qRed(colour), g = qGreen(colour), b = qBlue(colour);
    const double levels[3] = { 0.299 * r + 0.587 * g + 0.114 * b, -0.168736 * r - 0.331264 * g + 0.5 * b + 128,
                               0.5 * r - 0.418688 * g - 0.081312 * b + 128 };

    // DC table: category 0 (no change from the block before) is "0", the
    // eleven others five bits, 10000 to 11010. AC table: only end-of-block, "0".
    QByteArray dcTable("\x00", 1);
    dcTable += QByteArray("\x01\x00\x00\x00\x0B", 5) + QByteArray(11, '\0');
    for (int category = 0; category <= 11; ++category)
        dcTable += char(category);
    QByteArray acTable("\x10", 1);
    acTable += QByteArray("\x01", 1) + QByteArray(15, '\0') + QByteArray(1, '\0');

    QByteArray frame = QByteArray("\x08", 1) + bigEndian16(size.height()) + bigEndian16(size.width()) + '\x03';
    QByteArray scan("\x03", 1);
    for (char id = 1; id <= 3; ++id) {
        frame += QByteArray(1, id) + QByteArray("\x11\x00", 2); // no subsampling, quantisation table 0
        scan += QByteArray(1, id) + QByteArray("\x00", 1);       // Huffman tables 0 and 0
    }
    scan += QByteArray("\x00\x3F\x00", 3);

    // The first block of each component codes its level; every other block
    // the same level again and an end-of-block: two zero bits each.
    const qint64 mcus = qint64((size.width() + 7) / 8) * ((size.height() + 7) / 8);
    BitWriter bits;
    bits.reserve(mcus * 6 / 8 + 16);
    for (const double level : levels) {
        const int dc = int(std::lround(8 * (level - 128)));
        const int magnitude = std::abs(dc);
        int category = 0;
        while ((1 << category) <= magnitude)
            ++category;
        if (category == 0) {
            bits.put(0, 1);
        } else {
            bits.put(0x10u + quint32(category - 1), 5);
            bits.put(quint32(dc >= 0 ? dc : dc + (1 << category) - 1), category);
        }
        bits.put(0, 1);
    }
    for (qint64 i = 1; i < mcus; ++i)
        bits.put(0, 6);

    return QByteArray("\xFF\xD8", 2) + jpegSegment(0xE0, QByteArray("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14))
        + jpegSegment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\x01')) + jpegSegment(0xC0, frame)
        + jpegSegment(0xC4, dcTable) + jpegSegment(0xC4, acTable) + jpegSegment(0xDA, scan) + bits.finish()
        + QByteArray("\xFF\xD9", 2);
}
