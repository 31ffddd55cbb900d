// SPDX-License-Identifier: GPL-3.0-or-later
#include "participants/participantmodel.h"

ParticipantModel::ParticipantModel(QObject *parent) : QAbstractTableModel(parent) {}

void ParticipantModel::setList(const ParticipantList &list)
{
    beginResetModel();
    m_list = list;
    m_standings.clear();
    m_hasDetail = !list.detailHeader().isEmpty();
    for (const Participant &person : list.people())
        m_hasDetail = m_hasDetail || !person.detail.isEmpty();
    endResetModel();
}

void ParticipantModel::setStandings(std::vector<QString> standings)
{
    m_standings = std::move(standings);
    if (!m_list.isEmpty())
        emit dataChanged(index(0, standingColumn()), index(rowCount() - 1, standingColumn()), {Qt::DisplayRole});
}

int ParticipantModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_list.people().size());
}

int ParticipantModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_hasDetail ? 3 : 2;
}

QVariant ParticipantModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= rowCount())
        return QVariant();
    const std::size_t row = std::size_t(index.row());
    const Participant &person = m_list.people()[row];
    if (index.column() == nameColumn())
        return person.name;
    if (index.column() == detailColumn())
        return person.detail;
    if (index.column() == standingColumn())
        return row < m_standings.size() ? m_standings[row] : QString();
    return QVariant();
}

QVariant ParticipantModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section == nameColumn())
        return QStringLiteral("姓名");
    if (section == detailColumn())
        return m_list.detailHeader().isEmpty() ? QStringLiteral("信息") : m_list.detailHeader();
    if (section == standingColumn())
        return QStringLiteral("中奖情况");
    return QVariant();
}
