// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/spindraw.h"

#include "draw/prizedraw.h"
#include "draw/recordlock.h"
#include "draw/winnerpick.h"
#include "platform/nativepath.h"
#include "prizes/prizetable.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

SpinDraw::SpinDraw(const PrizeFile &file, const PrizeTable &table, QRandomGenerator *random, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_listPath(ParticipantList::pathIn(QFileInfo(file.path()).dir().path()))
    , m_draw(std::make_unique<PrizeDraw>(file, random))
    , m_lock(std::make_unique<RecordLock>(m_draw->recordPath()))
{
    loadParticipants();
    connect(m_draw.get(), &PrizeDraw::written, this, &SpinDraw::onWritten);
    connect(m_draw.get(), &PrizeDraw::changed, this, &SpinDraw::standingsChanged);
    holdRecord();
    // Rules switched on later take the folder then.
    connect(m_draw.get(), &PrizeDraw::changed, this, &SpinDraw::holdRecord);
}

// The draw goes before the lock: a line still on its way is waited for
// while the folder is this program's.
SpinDraw::~SpinDraw()
{
    m_draw.reset();
}

std::optional<int> SpinDraw::start()
{
    holdRecord();
    QString refusal;
    const std::optional<int> r = m_draw->start(&refusal);
    if (!r) {
        emit refused(refusal);
        return std::nullopt;
    }
    emit startAllowed(false);
    m_drawn = *r;
    return r;
}

void SpinDraw::reload()
{
    m_draw->reload();
    loadParticipants();
    holdRecord();
}

void SpinDraw::loadParticipants()
{
    ParticipantList list;
    m_listError.clear();
    if (!ParticipantList::load(m_listPath, &list, &m_listError))
        m_listError = QStringLiteral("参与名单无法读取，本次不按名单抽取。\n\n文件：%1\n原因：%2")
                          .arg(NativePath::absolute(m_listPath), m_listError);
    m_draw->setParticipants(list);
}

const ParticipantList &SpinDraw::participants() const
{
    return m_draw->participants();
}

void SpinDraw::setParticipants(const ParticipantList &list)
{
    m_draw->setParticipants(list);
    m_listError.clear();
    // A list set takes the record's folder, as rules switched on do.
    holdRecord();
}

const ParticipantRules &SpinDraw::participantRules() const
{
    return m_draw->participantRules();
}

void SpinDraw::setParticipantRules(const ParticipantRules &rules)
{
    m_draw->setParticipantRules(rules);
}

std::optional<Participant> SpinDraw::winner() const
{
    return m_draw->winner();
}

std::vector<Participant> SpinDraw::mayWin() const
{
    return WinnerPick(m_draw->participants(), m_draw->participantRules(), m_draw->record(), m_draw->unwritten())
        .eligible();
}

void SpinDraw::absent()
{
    m_draw->voidLastDraw(WinnerPick::absentReason());
}

void SpinDraw::nameWinner(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty())
        m_draw->nameLastDraw(Participant { trimmed, QString() });
}

std::vector<QString> SpinDraw::standings() const
{
    return WinnerPick(m_draw->participants(), m_draw->participantRules(), m_draw->record(), m_draw->unwritten())
        .standings();
}

void SpinDraw::stop()
{
    // Where the draw is recorded, the wheel spins again once its line is
    // on the disk.
    m_awaitingRecord = m_draw->stop(m_drawn, m_table.prizes[m_drawn].name);
    if (!m_awaitingRecord)
        emit startAllowed(true);
}

// While the draws are recorded the record's folder is this program's, or,
// held by another running copy, this one draws nothing. Asked again at each
// spin: once the other has gone, this one takes over and reads the record
// as the other left it.
void SpinDraw::holdRecord()
{
    if (!m_draw->recording()) {
        if (m_lock->isHeld())
            m_lock->release();
        if (!m_draw->heldElsewhere().isEmpty())
            m_draw->setHeldElsewhere(QString());
        return;
    }
    if (m_lock->take()) {
        if (!m_draw->heldElsewhere().isEmpty()) {
            m_draw->setHeldElsewhere(QString());
            m_draw->reload();
        }
        return;
    }
    if (m_draw->heldElsewhere().isEmpty())
        m_draw->setHeldElsewhere(m_lock->holderInWords());
}

void SpinDraw::sayHeldElsewhere()
{
    if (!m_draw->heldElsewhere().isEmpty())
        emit heldElsewhere(m_draw->heldElsewhere());
}

QString SpinDraw::unwrittenInWords() const
{
    const std::vector<DrawRecord::Entry> &unwritten = m_draw->unwritten();
    if (unwritten.empty())
        return QString();
    QStringList draws;
    for (const DrawRecord::Entry &e : unwritten)
        draws << QStringLiteral("%1  奖项%2 %3").arg(e.time.left(19)).arg(e.prize + 1).arg(e.name);
    return QStringLiteral("还有 %1 次抽奖没有写进抽奖记录：\n\n%2\n\n关闭后它们不再计入，请先记下。仍要关闭吗？")
        .arg(unwritten.size())
        .arg(draws.join(QLatin1Char('\n')));
}

void SpinDraw::onWritten(bool ok, const QString &what, const QString &reason, bool kept)
{
    if (m_awaitingRecord) {
        m_awaitingRecord = false;
        emit startAllowed(true);
    }
    if (ok)
        return;
    const QString words = kept
        ? QStringLiteral("%1\n\n这次抽奖已经计入（这个奖品不会再被多抽出），但还没有写进抽奖记录。"
                         "腾出磁盘空间或插回 U 盘后，程序会自动补写；补写之前不能开始下一次抽奖。\n\n文件：%2\n原因：%3")
        : QStringLiteral("%1\n\n这一行没有写进抽奖记录，请记下它。\n\n文件：%2\n原因：%3");
    emit notWritten(words.arg(what, NativePath::absolute(m_draw->recordPath()), reason));
}
