// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "draw/drawrules.h"
#include "prizes/prizetable.h"

#include <QWidget>

#include <array>
#include <memory>

class PrizeDraw;
class QLabel;
class QLineEdit;

namespace Ui {
class RulesWindow;
}

// The rules window, 抽奖规则: each prize's quantity and weight as the
// operator types them, the chance each has on the next spin as they stand,
// how many of each are left, and a new round.
class RulesWindow : public QWidget
{
    Q_OBJECT

public:
    explicit RulesWindow(PrizeDraw &draw, QWidget *parent = nullptr);
    ~RulesWindow() override;

    // The prizes' names and pictures, as the wheel shows them.
    void showPrizes(const PrizeTable &table);

private slots:
    void on_pushButton_save_clicked();
    void on_pushButton_newRound_clicked();
    void on_pushButton_close_clicked();

private:
    struct Row
    {
        QLabel *name = nullptr;
        QLabel *picture = nullptr;
        QLineEdit *count = nullptr;
        QLineEdit *weight = nullptr;
        QLabel *chance = nullptr;
        QLabel *left = nullptr;
    };

    // The rules as typed; a field left as typed in the middle (empty) is unset.
    DrawRules typedRules() const;
    void fillEditors();
    // The chances and what is left, for the rules as typed.
    void showOdds();
    void hint(const QString &text, bool problem);

    std::unique_ptr<Ui::RulesWindow> ui;
    PrizeDraw &m_draw;
    std::array<Row, PrizeTable::prizeCount> m_rows;
    // The record box as the operator set it; quantities or weights record
    // whatever it says, and it shows so meanwhile.
    bool m_recordChosen = false;
};
