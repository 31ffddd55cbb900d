// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
class RecordWindow : public QWidget
{
    Q_OBJECT

public:
    explicit RecordWindow(PrizeDraw &draw, QWidget *parent = nullptr);
    ~RecordWindow() override;

protected:
    // The record is checked again each time the window opens.
    void showEvent(QShowEvent *event) override;

private slots:
    void on_pushButton_openFolder_clicked();
    void on_pushButton_void_clicked();
    void on_pushButton_close_clicked();

private:
    void showRecord();
    void fitColumns();
    void widenColumns(const QModelIndex &parent, int first, int last);

    std::unique_ptr<Ui::RecordWindow> ui;
    PrizeDraw &m_draw;
    RecordModel *m_rows; // the window's child, gone after the view
};
