// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "participants/participantlist.h"

#include <QAbstractTableModel>
#include <QString>

#include <vector>

// The list as the participants window's table shows it: the name, the
// second column under its own header where the list has one, and what each
// person has won or why they are out (the draw's standings, in list order).
// A row's texts are made only when the view asks for them, so a list of
// 10 000 people costs the view the rows it shows.
class ParticipantModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ParticipantModel(QObject *parent = nullptr);

    void setList(const ParticipantList &list);
    // One text per person, in list order; missing ones show nothing.
    void setStandings(std::vector<QString> standings);

    int nameColumn() const { return 0; }
    int detailColumn() const { return m_hasDetail ? 1 : -1; }
    int standingColumn() const { return m_hasDetail ? 2 : 1; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ParticipantList m_list;
    std::vector<QString> m_standings;
    bool m_hasDetail = false;
};
