// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/prizedraw.h"

#include "platform/appendfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

namespace {

QString besidePrizeFile(const PrizeFile &file)
{
    return QFileInfo(file.path()).dir().filePath(QStringLiteral("jilu.csv"));
}

QString failureInWords(AppendFile::Failure failure, const QString &systemReason)
{
    QString words;
    switch (failure) {
    case AppendFile::Failure::NoFolder:
        words = QStringLiteral("文件所在的文件夹不存在");
        break;
    case AppendFile::Failure::NotAFile:
        words = QStringLiteral("该路径已被其他对象（如文件夹）占用");
        break;
    case AppendFile::Failure::NoPermission:
        words = QStringLiteral("文件夹或文件只读，或没有写入权限");
        break;
    case AppendFile::Failure::NoSpace:
        words = QStringLiteral("磁盘空间不足");
        break;
    case AppendFile::Failure::InUse:
        words = QStringLiteral("文件正被其他程序打开（如表格软件），请先关闭它");
        break;
    case AppendFile::Failure::None:
    case AppendFile::Failure::Other:
        words = QStringLiteral("无法写入文件");
        break;
    }
    return systemReason.isEmpty() ? words : words + QStringLiteral("（") + systemReason + QStringLiteral("）");
}

} // namespace

PrizeDraw::PrizeDraw(const PrizeFile &file, QRandomGenerator *random, QObject *parent)
    : QObject(parent), m_file(file), m_recordFile(besidePrizeFile(file)), m_random(random)
{
    m_pool.setMaxThreadCount(1); // one line at a time, in order
    reload();
}

PrizeDraw::~PrizeDraw()
{
    m_pool.waitForDone();
}

void PrizeDraw::reload()
{
    m_rules = DrawRules::loadFrom(m_file);
    // With nothing set there is no record to read, and none is looked at.
    m_record = m_rules.recording() ? m_recordFile.read() : DrawRecord::State();
    emit changed();
}

bool PrizeDraw::setRules(const DrawRules &rules, QString *error)
{
    if (!rules.saveTo(m_file, error))
        return false;
    // The record is what it was; it is read only when it was not kept yet.
    const bool wasRecording = m_rules.recording();
    m_rules = DrawRules::loadFrom(m_file);
    if (m_rules.recording() && !wasRecording)
        m_record = m_recordFile.read();
    emit changed();
    return true;
}

void PrizeDraw::recheck()
{
    if (!m_rules.recording() || m_reading)
        return;
    m_reading = OffThread::run(
        m_pool, m_home, [record = m_recordFile](const std::atomic<bool> &) { return record.read(); },
        [this](const DrawRecord::State &state) {
            m_reading.reset();
            // A line written meanwhile is in the file and in what is kept;
            // the next look finds it.
            if (!m_writing)
                m_record = state;
            emit changed();
        });
}

DrawOdds::Left PrizeDraw::leftFor(const DrawRules &rules, const DrawRecord::State &record)
{
    DrawOdds::Left left;
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        if (rules.quantity[k])
            left[k] = std::max(*rules.quantity[k] - record.drawn(k), 0);
    return left;
}

std::array<bool, PrizeTable::prizeCount> PrizeDraw::gone() const
{
    const DrawOdds::Left now = left();
    std::array<bool, PrizeTable::prizeCount> gone {};
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        gone[k] = now[k] && *now[k] == 0;
    return gone;
}

std::optional<int> PrizeDraw::start(QString *refusal)
{
    const DrawOdds now = odds();
    switch (now.refusal()) {
    case DrawOdds::Refusal::NothingLeft:
        *refusal = QStringLiteral("奖品已全部抽完");
        return std::nullopt;
    case DrawOdds::Refusal::NoWeightLeft:
        *refusal = QStringLiteral("剩余奖品的权重都是 0，没有奖品可以抽出");
        return std::nullopt;
    case DrawOdds::Refusal::None:
        break;
    }
    if (m_rules.recording()) {
        // Opened before the wheel turns, so that a record that cannot be
        // written stops the spin rather than its result.
        QString reason;
        m_open = m_writing ? nullptr : openRecord(&reason);
        if (!m_open) {
            *refusal = m_writing ? QStringLiteral("上一次的抽奖记录还在写入，请稍候")
                                 : QStringLiteral("抽奖记录无法写入，本次不开始抽奖。\n\n文件：%1\n原因：%2")
                                       .arg(QDir::toNativeSeparators(QFileInfo(recordPath()).absoluteFilePath()),
                                            reason);
            return std::nullopt;
        }
        emit changed(); // the record takes no other line until this one's
    }
    return now.draw(*m_random);
}

bool PrizeDraw::stop(int prize, const QString &name)
{
    if (!m_open)
        return false;
    DrawRecord::Entry entry;
    entry.kind = DrawRecord::Kind::Draw;
    entry.prize = prize;
    entry.name = name;
    if (const std::optional<int> now = left()[prize])
        entry.left = std::max(*now - 1, 0);
    append(std::move(m_open), entry, entryInWords(entry));
    return true;
}

void PrizeDraw::newRound()
{
    if (writing())
        return;
    DrawRecord::Entry entry;
    entry.kind = DrawRecord::Kind::NewRound;
    QString reason;
    if (std::shared_ptr<AppendFile> file = openRecord(&reason))
        append(std::move(file), entry, QStringLiteral("新一轮"));
    else
        emit written(false, QStringLiteral("新一轮"), reason);
}

void PrizeDraw::voidLastDraw(const QString &reason)
{
    const std::optional<DrawRecord::Entry> last = m_record.lastDraw();
    if (!last || writing())
        return;
    DrawRecord::Entry entry;
    entry.kind = DrawRecord::Kind::Void;
    entry.prize = last->prize;
    entry.name = last->name;
    entry.voided = last->number;
    entry.reason = reason;
    if (const std::optional<int> now = left()[last->prize])
        entry.left = *now + 1;
    const QString what = QStringLiteral("作废第 %1 次抽奖（%2）").arg(last->number).arg(entryInWords(*last));
    QString why;
    if (std::shared_ptr<AppendFile> file = openRecord(&why))
        append(std::move(file), entry, what);
    else
        emit written(false, what, why);
}

std::shared_ptr<AppendFile> PrizeDraw::openRecord(QString *reason) const
{
    AppendFile::Failure failure = AppendFile::Failure::None;
    QString systemReason;
    std::shared_ptr<AppendFile> file = AppendFile::open(m_recordFile.path(), &failure, &systemReason);
    if (!file)
        *reason = failureInWords(failure, systemReason);
    return file;
}

// fsync takes from a millisecond to a good part of a second, by the disk:
// the line goes to the disk on a thread of its own, and what it says counts
// once it is there.
void PrizeDraw::append(std::shared_ptr<AppendFile> file, DrawRecord::Entry entry, const QString &what)
{
    entry.time = DrawRecord::timeText(QDateTime::currentDateTime());
    QByteArray check;
    const QByteArray bytes = DrawRecord::bytesFor(m_record, file->sizeAtOpen(), entry, &check);
    m_writing = OffThread::run(
        m_pool, m_home,
        [file = std::move(file), bytes](const std::atomic<bool> &) mutable {
            // Closed before the result goes home, where the next line may open
            // the file again at once: on Windows a handle of ours still open
            // would keep that open out as if another program held the file.
            const std::shared_ptr<AppendFile> open = std::move(file);
            Written w;
            AppendFile::Failure failure = AppendFile::Failure::None;
            QString systemReason;
            w.ok = open->append(bytes, &failure, &systemReason);
            if (!w.ok)
                w.reason = failureInWords(failure, systemReason);
            return w;
        },
        [this, entry, check, size = bytes.size(), what](const Written &w) {
            m_writing.reset();
            if (w.ok)
                m_record.appended(entry, check, size);
            emit changed();
            emit written(w.ok, what, w.reason);
        });
}

QString PrizeDraw::entryInWords(const DrawRecord::Entry &entry)
{
    return QStringLiteral("奖项%1 %2").arg(entry.prize + 1).arg(entry.name);
}
