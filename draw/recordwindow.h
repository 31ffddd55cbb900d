// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "draw/winnerexport.h"
#include "work/offthread.h"

#include <QThreadPool>
#include <QWidget>

#include <memory>

class PrizeDraw;
class RecordModel;
class QModelIndex;

namespace Ui {
class RecordWindow;
}

// The record window, 抽奖记录: this round's draws, newest first, where the
// record is kept, whether its chain holds, and the last draw taken back.
// Hidden, it does nothing as the draw goes on, and catches up as it opens:
// with a night's record behind it, it must not take the wheel's time.
// 导出中奖名单 writes the winners list: the record read whole and the file
// written off the window's thread.
class RecordWindow : public QWidget
{
    Q_OBJECT

public:
    explicit RecordWindow(PrizeDraw &draw, QWidget *parent = nullptr);
    ~RecordWindow() override;

    // Writes the winners of this round (or every round) to path, off the
    // window's thread; exported() follows. Nothing while one is on its way.
    void exportWinners(const QString &path, WinnerExport::Format format, bool everyRound);

signals:
    // The export began last is done: ok, and what the operator is told.
    void exported(bool ok, const QString &words);

protected:
    // The record is checked again each time the window opens.
    void showEvent(QShowEvent *event) override;

private slots:
    void on_pushButton_openFolder_clicked();
    void on_pushButton_void_clicked();
    void on_pushButton_export_clicked();
    void on_pushButton_close_clicked();

private:
    void showRecord();
    void fitColumns();
    void widenColumns(const QModelIndex &parent, int first, int last);

    std::unique_ptr<Ui::RecordWindow> ui;
    PrizeDraw &m_draw;
    void placeWinnerColumn();

    RecordModel *m_rows; // the window's child, gone after the view
    QThreadPool m_pool;  // the export's
    OffThread::Home m_home;
    OffThread::Flag m_exporting;
    bool m_exportAsked = false; // by the button: its result told in a box
};
