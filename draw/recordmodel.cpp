// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/recordmodel.h"

#include <algorithm>

namespace {

bool sameLine(const DrawRecord::Entry &a, const DrawRecord::Entry &b)
{
    return a.number == b.number && a.kind == b.kind && a.prize == b.prize && a.time == b.time;
}

} // namespace

RecordModel::RecordModel(QObject *parent) : QAbstractTableModel(parent) {}

RecordModel::Look RecordModel::lookOf(const DrawRecord::State &state)
{
    Look look;
    look.size = state.size;
    look.lines = state.lines;
    look.lastCheck = state.lastCheck;
    look.firstBrokenLine = state.firstBrokenLine;
    look.halfLine = state.halfLine;
    look.tailOnly = state.tailOnly;
    return look;
}

// Lines appended change the file's size and last check value but leave the
// lines before them as they were: the line shown newest must still be the
// one before them (running numbers never repeat, so a new round with more
// lines than the last one is not taken for it). A file read again unchanged
// looks the same in every way; one changed meanwhile (a line edited, lines
// added by hand) differs in its size, its count of lines, its last check or
// where its chain breaks, and is shown anew.
void RecordModel::follow(const DrawRecord::State &state, const std::vector<DrawRecord::Entry> &unwritten)
{
    const std::vector<DrawRecord::Entry> &round = state.round;
    // Draws kept through a full disk come and go rarely: shown anew.
    if (unwritten.size() != m_unwritten.size()) {
        reset(round, unwritten);
        m_look = lookOf(state);
        return;
    }
    const std::size_t have = m_round.size();
    const Look look = lookOf(state);
    const bool appended = m_look.size >= 0 && round.size() > have && look.firstBrokenLine == m_look.firstBrokenLine &&
        look.tailOnly == m_look.tailOnly && (have == 0 || sameLine(round[have - 1], m_round.back()));
    if (appended)
        append(round.begin() + std::ptrdiff_t(have), round.end());
    else if (round.size() != have || !(look == m_look))
        reset(round, unwritten);
    m_look = look;
}

void RecordModel::reset(const std::vector<DrawRecord::Entry> &round, const std::vector<DrawRecord::Entry> &unwritten)
{
    beginResetModel();
    m_round = round;
    m_unwritten = unwritten;
    m_voided.clear();
    m_named.clear();
    m_hasWinners = false;
    for (const DrawRecord::Entry &e : m_round)
        note(e);
    for (const DrawRecord::Entry &e : m_unwritten)
        m_hasWinners = m_hasWinners || e.hasWinner();
    endResetModel();
}

void RecordModel::note(const DrawRecord::Entry &e)
{
    if (e.kind == DrawRecord::Kind::Void)
        m_voided.insert(e.voided);
    else if (e.kind == DrawRecord::Kind::Naming)
        m_named[e.voided] = e.winner;
    m_hasWinners = m_hasWinners || e.hasWinner();
}

QString RecordModel::winnerText(const Participant &winner)
{
    return winner.detail.isEmpty() ? winner.name : QStringLiteral("%1（%2）").arg(winner.name, winner.detail);
}

void RecordModel::append(std::vector<DrawRecord::Entry>::const_iterator first,
                         std::vector<DrawRecord::Entry>::const_iterator last)
{
    const int added = int(last - first);
    const int top = int(m_unwritten.size());
    if (!m_hasWinners && std::any_of(first, last, [](const DrawRecord::Entry &e) { return e.hasWinner(); })) {
        beginInsertColumns(QModelIndex(), WinnerColumn, WinnerColumn);
        m_hasWinners = true;
        endInsertColumns();
    }
    beginInsertRows(QModelIndex(), top, top + added - 1);
    m_round.insert(m_round.end(), first, last);
    endInsertRows();
    for (auto it = first; it != last; ++it) {
        note(*it);
        if (it->kind != DrawRecord::Kind::Void && it->kind != DrawRecord::Kind::Naming)
            continue;
        // The draw taken back is nearly always the last one or close to it.
        for (int row = 0; row < rowCount(); ++row) {
            const DrawRecord::Entry *e = entryAt(row);
            if (e->kind == DrawRecord::Kind::Draw && e->number == it->voided) {
                const QModelIndex changed = index(row, it->kind == DrawRecord::Kind::Void ? NoteColumn : WinnerColumn);
                emit dataChanged(changed, changed, { Qt::DisplayRole });
                break;
            }
        }
    }
}

const DrawRecord::Entry *RecordModel::entryAt(int row) const
{
    if (isUnwritten(row))
        return &m_unwritten[m_unwritten.size() - 1 - std::size_t(row)];
    const std::size_t line = std::size_t(row) - m_unwritten.size();
    if (row < 0 || line >= m_round.size())
        return nullptr;
    return &m_round[m_round.size() - 1 - line];
}

QString RecordModel::text(int row, int column) const
{
    const DrawRecord::Entry *e = entryAt(row);
    if (!e)
        return QString();
    const bool isVoid = e->kind == DrawRecord::Kind::Void;
    const bool isNaming = e->kind == DrawRecord::Kind::Naming;
    switch (column) {
    case NumberColumn:
        return isUnwritten(row) ? QStringLiteral("—") : QString::number(e->number);
    case TimeColumn:
        return e->time.left(19); // without its UTC offset
    case KindColumn:
        return isVoid ? QStringLiteral("作废") : isNaming ? QStringLiteral("登记") : QStringLiteral("抽奖");
    case PrizeColumn:
        return QStringLiteral("奖项%1 %2").arg(e->prize + 1).arg(e->name);
    case LeftColumn:
        return e->left ? QString::number(*e->left) : QStringLiteral("不限");
    case NoteColumn:
        if (isUnwritten(row))
            return QStringLiteral("未写入记录");
        if (isVoid)
            return QStringLiteral("作废第 %1 次：%2").arg(QString::number(e->voided), e->reason);
        if (isNaming)
            return QStringLiteral("登记第 %1 次的中奖人").arg(QString::number(e->voided));
        return m_voided.count(e->number) ? QStringLiteral("已作废") : e->reason;
    case WinnerColumn:
        if (e->kind == DrawRecord::Kind::Draw && !isUnwritten(row)) {
            const auto named = m_named.find(e->number);
            if (named != m_named.end())
                return winnerText(named->second);
        }
        return winnerText(e->winner);
    }
    return QString();
}

int RecordModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_unwritten.size() + m_round.size());
}

int RecordModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_hasWinners ? ColumnCount : WinnerColumn;
}

QVariant RecordModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    return text(index.row(), index.column());
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NumberColumn:
        return QStringLiteral("序号");
    case TimeColumn:
        return QStringLiteral("时间");
    case KindColumn:
        return QStringLiteral("类型");
    case PrizeColumn:
        return QStringLiteral("奖品");
    case LeftColumn:
        return QStringLiteral("剩余");
    case NoteColumn:
        return QStringLiteral("说明");
    case WinnerColumn:
        return QStringLiteral("中奖人");
    }
    return QVariant();
}
