// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <memory>

class PrizeDraw;

namespace Ui {
class RecordWindow;
}

// The record window, 抽奖记录: this round's draws, newest first, where the
// record is kept, whether its chain holds, and the last draw taken back.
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

    std::unique_ptr<Ui::RecordWindow> ui;
    PrizeDraw &m_draw;
};
