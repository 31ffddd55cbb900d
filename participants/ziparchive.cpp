// SPDX-License-Identifier: GPL-3.0-or-later
#include "participants/ziparchive.h"

#include <unzip.h>

namespace {

QIODevice *deviceOf(voidpf stream)
{
    return static_cast<QIODevice *>(stream);
}

// minizip's file calls, over the device handed to unzOpen2_64 as its "path".
voidpf ZCALLBACK openDevice(voidpf, const void *path, int)
{
    return const_cast<void *>(path);
}

uLong ZCALLBACK readDevice(voidpf, voidpf stream, void *buffer, uLong size)
{
    const qint64 got = deviceOf(stream)->read(static_cast<char *>(buffer), qint64(size));
    return got > 0 ? uLong(got) : 0;
}

uLong ZCALLBACK writeDevice(voidpf, voidpf, const void *, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK tellDevice(voidpf, voidpf stream)
{
    return ZPOS64_T(deviceOf(stream)->pos());
}

long ZCALLBACK seekDevice(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    QIODevice *device = deviceOf(stream);
    qint64 to = qint64(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        to += device->pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        to += device->size();
    return to >= 0 && to <= device->size() && device->seek(to) ? 0 : -1;
}

int ZCALLBACK closeDevice(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK errorDevice(voidpf, voidpf)
{
    return 0;
}

} // namespace

// One entry's bytes as minizip inflates them, a read at a time.
class ZipArchive::Entry : public QIODevice
{
public:
    Entry(unzFile zip, qint64 limit, bool *overLimit) : m_zip(zip), m_limit(limit), m_overLimit(overLimit)
    {
        *m_overLimit = false;
        QIODevice::open(QIODevice::ReadOnly);
    }
    ~Entry() override { unzCloseCurrentFile(m_zip); }

    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_ended && QIODevice::bytesAvailable() == 0; }
    qint64 bytesAvailable() const override { return QIODevice::bytesAvailable() + (m_ended ? 0 : 1); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_ended)
            return m_failed ? -1 : 0;
        if (maxSize <= 0) // QIODevice asks for nothing at times; nothing read is no end
            return 0;
        const qint64 room = m_limit - m_read + 1; // one byte past the limit says it is past
        const int ask = int(std::min<qint64>({maxSize, room, 1 << 20}));
        const int got = unzReadCurrentFile(m_zip, data, unsigned(ask));
        if (got < 0 || (got == 0 && unzCloseCurrentFile(m_zip) == UNZ_CRCERROR))
            return fail(QStringLiteral("压缩内容已损坏"));
        m_read += got;
        if (m_read > m_limit) {
            *m_overLimit = true;
            return fail(QStringLiteral("解压后的内容过大"));
        }
        if (got == 0)
            m_ended = true;
        return got;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 fail(const QString &why)
    {
        m_ended = true;
        m_failed = true;
        setErrorString(why);
        return -1;
    }

    unzFile m_zip;
    qint64 m_limit;
    bool *m_overLimit;
    qint64 m_read = 0;
    bool m_ended = false;
    bool m_failed = false;
};

ZipArchive::ZipArchive(QIODevice &device)
{
    zlib_filefunc64_def calls = {};
    calls.zopen64_file = openDevice;
    calls.zread_file = readDevice;
    calls.zwrite_file = writeDevice;
    calls.ztell64_file = tellDevice;
    calls.zseek64_file = seekDevice;
    calls.zclose_file = closeDevice;
    calls.zerror_file = errorDevice;
    m_zip = unzOpen2_64(&device, &calls);
}

ZipArchive::~ZipArchive()
{
    if (m_zip)
        unzClose(m_zip);
}

std::unique_ptr<QIODevice> ZipArchive::open(const QString &name, qint64 limit, Open *how)
{
    Open result = Open::Missing;
    std::unique_ptr<QIODevice> entry;
    unz_file_info64 info = {};
    const QByteArray path = name.toUtf8();
    // 2: names compared without case.
    if (m_zip && unzLocateFile(m_zip, path.constData(), 2) == UNZ_OK) {
        result = Open::Broken;
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK) {
            if (info.flag & 1) // the entry's bytes are encrypted
                result = Open::Encrypted;
            else if (unzOpenCurrentFile(m_zip) == UNZ_OK) {
                result = Open::Done;
                entry = std::make_unique<Entry>(m_zip, limit, &m_overLimit);
            }
        }
    }
    if (how)
        *how = result;
    return entry;
}
