// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "participants/participantlist.h"
#include "participants/participantrules.h"
#include "prizes/prizefile.h"
#include "work/offthread.h"

#include <QThreadPool>
#include <QWidget>

#include <memory>
#include <vector>

class ImportDialog;
class ParticipantModel;

namespace Ui {
class ParticipantWindow;
}

// 参与名单: the people the winners are drawn from, as kept in mingdan.csv
// beside the prize file, with what each has won; a list imported from a
// file or pasted, or cleared; and how winners are drawn from it (可重复中奖,
// 往轮中奖者不再参加, 隐去部分姓名), kept in the prize file. A list is
// taken only once its file is saved: one that fails to import or to save
// leaves the list as it was. The window draws no one: what it shows of the
// draw, it is handed (setStandings).
class ParticipantWindow : public QWidget
{
    Q_OBJECT

public:
    // file names the folder the list is kept in, and holds the rules.
    explicit ParticipantWindow(const PrizeFile &file, QWidget *parent = nullptr);
    ~ParticipantWindow() override;

    // The list shown; empty until mingdan.csv is read (listRead says when).
    const ParticipantList &list() const { return m_list; }
    bool isListRead() const { return m_listRead; }
    const ParticipantRules &rules() const { return m_rules; }
    QString listPath() const;

public slots:
    // One text per person in list order (一等奖, 未到场, 往轮已中奖...).
    void setStandings(std::vector<QString> standings);
    // The import dialog for the file at path, or for pasted text; the list
    // it gives saved and taken on 确定.
    void importFile(const QString &path);
    void importPasted(const QString &text);

signals:
    // After the list's file was saved (or removed, for an empty list).
    void listChanged(const ParticipantList &list);
    void rulesChanged(const ParticipantRules &rules);
    // mingdan.csv was read as the window was made (or could not be).
    void listRead();

private slots:
    void on_pushButton_importFile_clicked();
    void on_pushButton_paste_clicked();
    void on_pushButton_clear_clicked();
    void on_pushButton_close_clicked();

private:
    struct Loaded
    {
        ParticipantList list;
        bool ok = true;
        QString error;
    };

    void runImport(ImportDialog &dialog);
    // Saves list as the new one and shows it; false, told, when not saved.
    bool adopt(const ParticipantList &list, const QString &summary);
    void showList(const ParticipantList &list, const QString &note);
    void setRule(bool ParticipantRules::*rule, bool on);
    void fillRules();

    std::unique_ptr<Ui::ParticipantWindow> ui;
    PrizeFile m_file;
    ParticipantList m_list;
    ParticipantRules m_rules;
    ParticipantModel *m_model = nullptr;
    bool m_listRead = false;
    QThreadPool m_pool;
    OffThread::Home m_home;
    OffThread::Flag m_loading;
};
