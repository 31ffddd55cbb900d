// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/prizedraw.h"

#include "draw/winnerpick.h"
#include "platform/appendfile.h"
#include "platform/nativepath.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <algorithm>

namespace {

// True, with the reason, when odds give no prize to draw.
bool refusedBy(const DrawOdds &odds, QString *refusal)
{
    switch (odds.refusal()) {
    case DrawOdds::Refusal::NothingLeft:
        *refusal = QStringLiteral("奖品已全部抽完");
        return true;
    case DrawOdds::Refusal::NoWeightLeft:
        *refusal = QStringLiteral("剩余奖品的权重都是 0，没有奖品可以抽出");
        return true;
    case DrawOdds::Refusal::None:
        break;
    }
    return false;
}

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
    case AppendFile::Failure::Locked:
        words = QStringLiteral("另一个程序正在写入这个记录，请稍候再试");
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
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryInterval);
    connect(&m_retry, &QTimer::timeout, this, &PrizeDraw::retryUnwritten);
    reload();
}

PrizeDraw::~PrizeDraw()
{
    m_pool.waitForDone();
}

void PrizeDraw::reload()
{
    m_rules = DrawRules::loadFrom(m_file);
    m_participantRules = ParticipantRules::loadFrom(m_file);
    // With nothing set there is no record to read, and none is looked at.
    m_record = recording() ? m_recordFile.read() : DrawRecord::State();
    ++m_generation;
    emit changed();
}

bool PrizeDraw::setRules(const DrawRules &rules, QString *error)
{
    if (!rules.saveTo(m_file, error))
        return false;
    // The record is what it was; it is read only when it was not kept yet.
    const bool wasRecording = recording();
    m_rules = DrawRules::loadFrom(m_file);
    if (recording() && !wasRecording) {
        m_record = m_recordFile.read();
        ++m_generation;
    }
    emit changed();
    return true;
}

void PrizeDraw::setParticipants(const ParticipantList &list)
{
    const bool wasRecording = recording();
    m_list = list;
    if (recording() && !wasRecording) {
        m_record = m_recordFile.read();
        ++m_generation;
    }
    emit changed();
}

void PrizeDraw::setParticipantRules(const ParticipantRules &rules)
{
    m_participantRules = rules;
    emit changed();
}

void PrizeDraw::recheck()
{
    if (!recording() || m_reading)
        return;
    m_reading = OffThread::run(
        m_pool, m_home, [record = m_recordFile](const std::atomic<bool> &) { return record.read(); },
        [this, generation = m_generation](const DrawRecord::State &state) {
            m_reading.reset();
            // A line written or read meanwhile is in what is kept, and may
            // not be in what this read found; the next look finds it.
            if (!writing() && generation == m_generation) {
                m_record = state;
                ++m_generation;
            }
            emit changed();
        });
}

void PrizeDraw::setHeldElsewhere(const QString &why)
{
    m_heldElsewhere = why;
    emit changed();
}

DrawOdds::Left PrizeDraw::leftFor(const DrawRules &rules, const DrawRecord::State &record,
                                  const std::vector<DrawRecord::Entry> &unwritten)
{
    DrawOdds::Left left;
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        if (!rules.quantity[k])
            continue;
        const auto waiting = std::count_if(unwritten.begin(), unwritten.end(), [k](const DrawRecord::Entry &e) {
            return e.kind == DrawRecord::Kind::Draw && e.prize == k;
        });
        left[k] = std::max(*rules.quantity[k] - record.drawn(k) - int(waiting), 0);
    }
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
    m_winner.reset();
    if (!m_heldElsewhere.isEmpty()) {
        *refusal = m_heldElsewhere;
        return std::nullopt;
    }
    if (!m_unwritten.empty()) {
        *refusal = unwrittenRefusal();
        return std::nullopt;
    }
    if (refusedBy(odds(), refusal))
        return std::nullopt;
    if (recording()) {
        if (writing()) {
            *refusal = QStringLiteral("上一次的抽奖记录还在写入，请稍候");
            return std::nullopt;
        }
        // Opened and locked before the wheel turns, so that a record that
        // cannot be written stops the spin rather than its result, and what
        // another writer added counts before this draw.
        QString reason;
        m_open = openForLine(&reason);
        if (!m_open) {
            *refusal = QStringLiteral("抽奖记录无法写入，本次不开始抽奖。\n\n文件：%1\n原因：%2")
                           .arg(NativePath::absolute(recordPath()), reason);
            return std::nullopt;
        }
        const DrawOdds now = odds();
        if (refusedBy(now, refusal)) {
            m_open.reset();
            emit changed();
            return std::nullopt;
        }
        if (!m_list.isEmpty()) {
            // Who may win is known only now, with what others appended read.
            m_winner = WinnerPick(m_list, m_participantRules, m_record, m_unwritten).pick(*m_random);
            if (!m_winner) {
                *refusal = QStringLiteral("名单中已没有可以抽取的人（都已中奖或未到场）。\n\n"
                                          "可以在“参与名单”中勾选“可重复中奖”，或开始新一轮。");
                m_open.reset();
                emit changed();
                return std::nullopt;
            }
        }
        emit changed(); // the record takes no other line until this one's
        return now.draw(*m_random);
    }
    return odds().draw(*m_random);
}

bool PrizeDraw::stop(int prize, const QString &name)
{
    if (!m_open)
        return false;
    DrawRecord::Entry entry;
    entry.time = DrawRecord::timeText(QDateTime::currentDateTime());
    entry.kind = DrawRecord::Kind::Draw;
    entry.prize = prize;
    entry.name = name;
    if (m_winner)
        entry.winner = *m_winner;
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
    if (std::shared_ptr<AppendFile> file = openForLine(&reason))
        append(std::move(file), entry, QStringLiteral("新一轮"));
    else
        emit written(false, QStringLiteral("新一轮"), reason, false);
}

void PrizeDraw::voidLastDraw(const QString &reason)
{
    if (!m_record.lastDraw() || writing())
        return;
    QString why;
    const std::shared_ptr<AppendFile> file = openForLine(&why);
    // Read after the lock: the last draw another writer added is the last.
    const std::optional<DrawRecord::Entry> last = m_record.lastDraw();
    if (!last)
        return;
    DrawRecord::Entry entry;
    entry.kind = DrawRecord::Kind::Void;
    entry.prize = last->prize;
    entry.name = last->name;
    entry.voided = last->number;
    entry.reason = reason;
    // Who the draw's winner was, named on its card or drawn from the list.
    if (const auto named = m_record.winners.find(last->number); named != m_record.winners.end())
        entry.winner = named->second.winner;
    if (const std::optional<int> now = left()[last->prize])
        entry.left = *now + 1;
    const QString what = QStringLiteral("作废第 %1 次抽奖（%2）").arg(last->number).arg(entryInWords(*last));
    if (file)
        append(file, entry, what);
    else
        emit written(false, what, why, false);
}

void PrizeDraw::nameLastDraw(const Participant &winner)
{
    const std::optional<DrawRecord::Entry> drawn = m_record.lastDraw();
    if (!recording() || !drawn || winner.name.isEmpty())
        return;
    const QString what = QStringLiteral("登记第 %1 次抽奖（%2）的中奖人 %3").arg(drawn->number).arg(entryInWords(*drawn), winner.name);
    if (writing()) {
        emit written(false, what, QStringLiteral("上一次的抽奖记录还在写入"), false);
        return;
    }
    QString why;
    const std::shared_ptr<AppendFile> file = openForLine(&why);
    // Read after the lock: another writer's draw since is not the one named.
    const std::optional<DrawRecord::Entry> last = m_record.lastDraw();
    if (!file || !last || last->number != drawn->number) {
        emit written(false, what, file ? QStringLiteral("记录中已有更新的抽奖") : why, false);
        return;
    }
    DrawRecord::Entry entry;
    entry.kind = DrawRecord::Kind::Naming;
    entry.prize = last->prize;
    entry.name = last->name;
    entry.left = left()[last->prize]; // a naming changes no count
    entry.voided = last->number;
    entry.winner = winner;
    append(file, entry, what);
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

QString PrizeDraw::roomRefusal() const
{
    const QStorageInfo storage(QFileInfo(recordPath()).absolutePath());
    // A file system that says nothing of its room (some network ones) is
    // not refused: a full one still fails the write, and the draw waits.
    if (!storage.isValid() || !storage.isReady() || storage.bytesAvailable() < 0
        || storage.bytesAvailable() >= minFreeBytes)
        return QString();
    return QStringLiteral("磁盘空间不足（只剩 %1 KiB），请先腾出空间").arg(storage.bytesAvailable() / 1024);
}

std::shared_ptr<AppendFile> PrizeDraw::openForLine(QString *reason)
{
    *reason = roomRefusal();
    if (!reason->isEmpty())
        return nullptr;
    std::shared_ptr<AppendFile> file = openRecord(reason);
    if (!file)
        return nullptr;
    AppendFile::Failure failure = AppendFile::Failure::None;
    QString systemReason;
    if (!file->tryLock(&failure, &systemReason)) {
        *reason = failureInWords(failure, failure == AppendFile::Failure::Locked ? QString() : systemReason);
        return nullptr;
    }
    if (!catchUp(*file)) {
        recheck();
        *reason = QStringLiteral("记录文件刚被其他程序大量改动，正在重新核对，请稍候再试");
        return nullptr;
    }
    return file;
}

// What another writer appended since the record was read, read under the
// lock: it counts before the next line, which goes on from it. Much more
// than a few draws' worth (a record put in place of this one) is left to a
// read off the window's thread.
bool PrizeDraw::catchUp(AppendFile &file)
{
    const qint64 now = file.size();
    if (now < 0 || now == m_record.size)
        return true;
    if (now < m_record.size) {
        // Cut or replaced: read again whole.
        if (now > catchUpBytes)
            return false;
        m_record = DrawRecord::State();
        m_record.readOn(file.readAt(0, now));
    } else {
        if (now - m_record.wholeBytes > catchUpBytes)
            return false;
        m_record.readOn(file.readAt(m_record.wholeBytes, now - m_record.wholeBytes));
    }
    ++m_generation;
    return true;
}

QString PrizeDraw::unwrittenRefusal() const
{
    return QStringLiteral("有 %1 次抽奖还没有写进抽奖记录（%2），写入之前不能开始下一次抽奖。\n\n"
                          "腾出磁盘空间或插回 U 盘后，程序会自动补写。\n\n文件：%3")
        .arg(m_unwritten.size())
        .arg(entryInWords(m_unwritten.front()), NativePath::absolute(recordPath()));
}

void PrizeDraw::retryUnwritten()
{
    if (m_unwritten.empty())
        return;
    if (m_writing) {
        m_retry.start();
        return;
    }
    m_writing = OffThread::run(
        m_pool, m_home,
        [path = recordPath(), head = m_record.withoutRound(), entries = m_unwritten](const std::atomic<bool> &) {
            return writeUnwritten(path, head, entries);
        },
        [this, count = m_unwritten.size()](const Caught &caught) {
            m_writing.reset();
            if (!caught.ok) {
                m_retry.start();
                return;
            }
            if (caught.whole)
                m_record = caught.state;
            else
                m_record.follow(caught.state);
            ++m_generation;
            m_unwritten.clear();
            emit changed();
            emit written(true, QStringLiteral("补写了 %1 次抽奖").arg(count), QString(), false);
        });
}

// On the draw's own thread: the lock, what others appended since, then
// every draw waiting, in order, in one piece.
PrizeDraw::Caught PrizeDraw::writeUnwritten(const QString &path, DrawRecord::State head,
                                            std::vector<DrawRecord::Entry> entries)
{
    Caught caught;
    const std::unique_ptr<AppendFile> file = AppendFile::open(path);
    if (!file || !file->tryLock())
        return caught;
    const qint64 now = file->size();
    if (now != head.size) {
        caught.whole = true;
        head = DrawRecord(path).read();
    }
    QByteArray bytes;
    for (DrawRecord::Entry &entry : entries) {
        QByteArray check;
        const QByteArray line = DrawRecord::bytesFor(head, head.size, entry, &check);
        head.appended(entry, check, line.size());
        bytes += line;
    }
    caught.ok = file->append(bytes);
    caught.state = std::move(head);
    return caught;
}

// fsync takes from a millisecond to a good part of a second, by the disk:
// the line goes to the disk on a thread of its own, and what it says counts
// once it is there.
void PrizeDraw::append(std::shared_ptr<AppendFile> file, DrawRecord::Entry entry, const QString &what)
{
    if (entry.time.isEmpty())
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
            const bool kept = !w.ok && entry.kind == DrawRecord::Kind::Draw;
            if (w.ok) {
                m_record.appended(entry, check, size);
                ++m_generation;
            } else if (kept) {
                // Drawn is drawn: it counts from now on, and goes to the disk
                // once the disk takes it.
                DrawRecord::Entry waiting = entry;
                waiting.number = 0;
                m_unwritten.push_back(waiting);
                m_retry.start();
            }
            emit changed();
            emit written(w.ok, what, w.reason, kept);
        });
}

QString PrizeDraw::entryInWords(const DrawRecord::Entry &entry)
{
    return QStringLiteral("奖项%1 %2").arg(entry.prize + 1).arg(entry.name);
}
